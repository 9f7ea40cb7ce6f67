/*
 * Fills, checks and writes one item row of an entry invoice. The editor's functions build a
 * short-lived GravacaoItemEntrada over the item, the invoice and the context. Its checks run in a
 * fixed order, adjust item fields on the way and refuse by throwing, which the public methods turn
 * into a RecusaItem. grava puts checks, post and table write into one transaction, then refreshes
 * the invoice's taxes and totals. While a LoteGravacaoItens is installed in editor.lote, that
 * refresh is only noted for each item and runs once in conclui.
 */
#include "inbound/itens/GravacaoItemEntrada.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/VersaoRegistro.h"
#include "core/U_Utilitarios_Numeros.h"
#include "inbound/itens/AlmoxarifadoItem.h"
#include "inbound/itens/ComparacaoCustoItem.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "inbound/nota/TotaisNotaEntrada.h"
#include "inbound/tributos/LeiturasCaminhada.h"
#include "inbound/tributos/TributacaoNota.h"
#include "inbound/tributos/U_KAVRO_Fiscal.h"
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {
namespace {

// The look-ups and the tax regeneration here use this named database, while the transaction in
// grava is opened on the item query's own database.
db::Database riBase() { return db::Database::named(QStringLiteral("Data_Base")); }

// Shortest decimal form of a number, as the messages write codes.
QString riNumeroTexto(double v) { return QString::number(v, 'g', 15); }

// The invoice's entry category, read in full: its columns by name (upper case); none without a row.
class CategoriaItem {
public:
    // Copies the first row into a hash, so the object can be kept after the query is gone. An
    // empty result leaves existe_ false and no columns.
    explicit CategoriaItem(const db::Query& q)
    {
        if (q.isEmpty())
            return;
        existe_ = true;
        for (int i = 0; i < q.fieldCount(); ++i)
            colunas_.insert(q.field(i).fieldName().toUpper(), q.field(i).value());
    }
    bool existe() const { return existe_; }
    // The keys are upper-cased when the hash is filled, so the name must be passed in upper case.
    // A name that is not there gives an invalid QVariant and no error.
    QVariant valor(const char* coluna) const { return colunas_.value(QString::fromLatin1(coluna)); }
    double numero(const char* coluna) const { return db::convert::toFloat(valor(coluna)); }

private:
    bool existe_ = false;
    QHash<QString, QVariant> colunas_;
};

// The ICMS situation's substitution and reduction type, once per code in a walk over the items.
struct SituacaoIcmsItem {
    // Separates a code without a row from a row holding zeros; verificaSituacaoIcms refuses the
    // first and accepts the second.
    bool existe = false;
    double substituicao = 0;
    double tipoReducao = 0;
};
SituacaoIcmsItem riSituacaoIcms(const QString& codigo)
{
    // The text before the bar keeps these entries apart from the category entries that go through
    // the same lembra. The code completes the key, so two situations never share one.
    return LeiturasCaminhada::lembra<SituacaoIcmsItem>(QStringLiteral("SITUACAO_TRIBUTARIA_ITEM|") + codigo, [&codigo] {
        db::Query q(riBase());
        q.sql() << "SELECT SUBSTITUICAO_TRIBUTARIA, NVL(CODIGO_TIPO_REDUCAO, 0) CODIGO_TIPO_REDUCAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA"
                << " WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA";
        q.paramByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setAsString(codigo);
        q.open();
        // Both returns name the type because the lambda's return type is deduced from them; a bare
        // {} would not compile.
        if (q.isEmpty())
            return SituacaoIcmsItem{};
        return SituacaoIcmsItem{true, q.field(0).asFloat(), q.field(1).asFloat()};
    });
}

// Once per category in a walk over the items (LeiturasCaminhada).
CategoriaItem riCategoria(const db::Query& nota)
{
    const QVariant chave = campos::valor(nota, "SEQUENCIAL_CATEGORIA_ENTRADA");
    return LeiturasCaminhada::lembra<CategoriaItem>(QStringLiteral("CATEGORIA_NOTA_ENTRADA|") + db::convert::toString(chave), [&chave] {
        db::Query q(riBase());
        q.sql() << "SELECT /*PRG #1754*/ * FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
        // Bound as the raw value: a null category compares equal to no row, so the result is a
        // CategoriaItem whose existe() is false.
        q.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setValue(chave);
        q.open();
        return CategoriaItem(q);
    });
}

} // namespace

IEditorItensNota::~IEditorItensNota() = default;

// Without an invoice there is nothing to derive defaults from: the item stays untouched and the
// caller gets default flags.
ValoresNovoItem IEditorItensNota::iniciaItem(db::Query& item, const ContextoGravacaoItem& contexto)
{
    if (db::Query* nota = notaDosItens())
        return GravacaoItemEntrada(item, *nota, *this, contexto).valoresIniciais();
    return {};
}

void IEditorItensNota::editaItem(db::Query& item, const ContextoGravacaoItem& contexto)
{
    if (db::Query* nota = notaDosItens())
        GravacaoItemEntrada(item, *nota, *this, contexto).valoresAoEditar();
}

// Nothing returned means no refusal, which is also the answer when the editor has no invoice and
// no check ran.
std::optional<RecusaItem> IEditorItensNota::preGravaItem(db::Query& item, const ContextoGravacaoItem& contexto)
{
    if (db::Query* nota = notaDosItens())
        return GravacaoItemEntrada(item, *nota, *this, contexto).confereAntesDeGravar();
    return std::nullopt;
}

// Without an invoice the row is simply posted and modo plays no part: no version check, no field
// checks, no transaction and no tax regeneration.
std::optional<RecusaItem> IEditorItensNota::gravaItem(db::Query& item, const ContextoGravacaoItem& contexto, ModoGravacaoItem modo)
{
    if (db::Query* nota = notaDosItens())
        return GravacaoItemEntrada(item, *nota, *this, contexto).grava(modo);
    item.post();
    return std::nullopt;
}


// Decides whether a post merely marks the row. With an old SELECIONADO of 0 and a new one of 1 it
// is true; a null new value is never a click. The answer matters widely, as confereTudo, grava and
// segueEscrita then skip their checks and writes. The other columns are not compared.
bool soSelecaoItem(const db::Query& item, const IEditorItensNota& editor)
{
    const QVariant selecionado = campos::valor(item, "SELECIONADO");
    return editor.vSelecao
           || (!selecionado.isNull() && db::convert::toString(selecionado) != db::convert::toString(campos::antigo(item, "SELECIONADO")));
}

// A null result means that the context offers no such control. Callers pass it on or test it
// before use, as verificacoesFiscaisBrasil does for the base credit.
IEdicaoFiscal* GravacaoItemEntrada::edicao(CampoFiscalItem campo) const
{
    return contexto_.edicaoFiscal ? contexto_.edicaoFiscal(campo) : nullptr;
}

namespace {
// 5860: the installation's country has no ICMS.
bool riPaisSemIcms() { return db::convert::toFloat(core::valorConfiguracao(db::SqlFragment("CODIGO_PAIS_EMPRESA"))) == 5860; }
} // namespace

// Writes defaults from the general to the particular: category values, then the zeros and ones,
// then what depends on country, import and the last item. A later write replaces an earlier one,
// so a new default for a column already in a list belongs after that list. The returned flags tell
// the editor what it has to show.
ValoresNovoItem GravacaoItemEntrada::valoresIniciais()
{
    ValoresNovoItem novo;
    // readOnly belongs to the field and not to the row, so it has to be lifted for the new item.
    if (db::Field* material = item_.findField(QStringLiteral("CODIGO_MATERIAL")))
        material->readOnly = false;

    const CategoriaItem categoria = riCategoria(nota_);
    const bool comCategoria = categoria.existe();
    // Without a category row the item credits ICMS and not IPI. With one, the category's values
    // are taken as they stand.
    campos::grava(item_, "CREDITA_ICMS", comCategoria ? categoria.valor("CREDITA_ICMS") : QVariant(1));
    campos::grava(item_, "CREDITA_IPI", comCategoria ? categoria.valor("CREDITA_IPI") : QVariant(0));
    campos::grava(item_, "CREDITA_PIS", 0);
    campos::grava(item_, "CREDITA_COFINS", 0);
    campos::grava(item_, "SEQUENCIAL_NOTA_ENTRADA", campos::valor(nota_, "SEQUENCIAL_NOTA_ENTRADA"));
    // The key is drawn when the item is begun, not when it is posted, so an abandoned item leaves
    // its number unused.
    campos::grava(item_, "SEQUENCIAL_ITEM_ENTRADA", core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA")));
    // The names are written in mixed case and upper-cased in the loop body. The temporary behind
    // constData() lives until the campos::grava call has returned, so the pointer must not be kept
    // beyond it.
    for (const char* c :
         {"valor_unitario_item", "percentual_desconto_item", "valor_desconto_item", "valor_mercadoria", "aplicacao_direta",
          "valor_base_depreciacao_bem", "vida_util_bem", "taxa_depreciacao_bem", "valor_depreciacao_acumulada", "valor_base_ciap_bem",
          "valor_original_ciap_bem", "gerar_ciap_bem", "CREDITA_ICMS_ST", "BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST",
          "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "DESPESAS_ACESSORIAS", "TRIBUTACAO_ALTERADA_MANUAL", "ALIQUOTA_PERCENTUAL_PIS",
          "ALIQUOTA_PERCENTUAL_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS",
          "BASE_CALCULO_COFINS", "VALOR_ISS", "ALIQUOTA_ISS", "BASE_CALCULO_ISS", "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO",
          "DESPESAS_ADUANEIRAS", "IOF", "DESTACA_IPI_BASE_CALCULO_ICMS", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_LIVROS",
          "IMPORT_VALOR_ADICIONAL_RENOV", "NAO_CONSIDERA_DESCONTO", "LIBERADO_VALOR_ICMS_NFE1", "LIBERADO_VALOR_IPI_NFE1",
          "LIBERADO_VALOR_PIS_NFE1", "LIBERADO_VALOR_COFINS_NFE1", "LIBERADO_VALOR_ISS1", "LIBERA_RETENCAO_PRINCIPAL",
          "LIBERA_RETENCAO_ADICIONAL", "BASE_DIFERENCIAL_ALIQUOTA", "LIBERA_BASE_DIF_ALIQUOTA", "ICMS_DIFERIDO", "ALIQUOTA_DESONERACAO",
          "VALOR_DESONERACAO", "LIBERA_VALOR_DESONERACAO1", "VALOR_ICMS_DESTACADO_NFE", "ALIQUOTA_ESTADO_ORIGEM",
          "VALOR_DIFERENCIAL_ALIQUOTA", "QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET", "VICMSMONORET",
          "PERCENTUAL_DESTINO", "PREV_POSSUI_CONTRIBUICAO"})
        campos::grava(item_, QString::fromLatin1(c).toUpper().toLatin1().constData(), 0);
    // The 1 given to IMPORT_TIPO_INTERMEDIADOR is read back at the end of this method, where only
    // 2 or 3 asks for the intermediary to be shown.
    for (const char* c : {"CALCULAR_DEPRECIACAO", "TPVIA_TRANSPORTE_INTERMEDIARIO", "IMPORT_TIPO_INTERMEDIADOR"})
        campos::grava(item_, c, 1);
    campos::grava(item_, "MOTREDADREM", 9);
    campos::grava(item_, "CREDITA_DIFERENCIAL_ALIQUOTA",
            core::buscaCampo(db::SqlFragment("KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"), db::SqlFragment("CREDITA_DIFERENCIAL_ALIQUOTA"),
                             db::SqlFragment("SEQUENCIAL_CATEGORIA_ENTRADA"), db::SqlFragment(""),
                             campos::valor(nota_, "SEQUENCIAL_CATEGORIA_ENTRADA")));
    // Either condition is enough: an invoice whose country is not 55, or an installation in a
    // country without ICMS.
    if (campos::numero(nota_, "CODIGO_PAIS") != 55 || riPaisSemIcms())
        campos::grava(item_, "SITUACAO_TRIBUTARIA_IPI", QStringLiteral("003"));
    // The category is asked only when the invoice query lacks the column. A column that is present
    // decides, whatever it holds.
    const double importacao = nota_.findField(QStringLiteral("IMPORTACAO")) ? campos::numero(nota_, "IMPORTACAO") : categoria.numero("IMPORTACAO");
    if (importacao == 1)
        campos::grava(item_, "TIPO_DI", 0);

    // Takes CFOP and ICMS situation from the invoice's stored item with the highest key. The table
    // is read, so an item not yet written there is not found. A null is not copied: after an item
    // with CFOP 1102 and no situation, the new one gets 1102, cfopCopiado becomes true and the
    // situation stays as it was.
    db::Query ultimo(riBase());
    ultimo.sql() << "SELECT /*PRG #1754*/ CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA FROM KAVRO_MAT.ITEM_ENTRADA"
                 << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                 << " ORDER BY SEQUENCIAL_ITEM_ENTRADA DESC";
    ultimo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(campos::valor(nota_, "SEQUENCIAL_NOTA_ENTRADA"));
    ultimo.open();
    if (!ultimo.isEmpty()) {
        if (!ultimo.field(0).isNull()) {
            campos::grava(item_, "CODIGO_NATUREZA_OPERACAO", ultimo.field(0).value());
            novo.cfopCopiado = true;
        }
        if (!ultimo.field(1).isNull())
            campos::grava(item_, "CODIGO_SITUACAO_TRIBUTARIA", ultimo.field(1).asString());
    }
    // Set whatever the last item held. confereGravacao later copies the PIS situation over the
    // COFINS one, so the two start out equal here as well.
    campos::grava(item_, "SITUACAO_TRIBUTARIA_PIS", QStringLiteral("70"));
    campos::grava(item_, "SITUACAO_TRIBUTARIA_COFINS", QStringLiteral("70"));
    const double intermediador = campos::numero(item_, "IMPORT_TIPO_INTERMEDIADOR");
    novo.mostraIntermediador = intermediador == 2 || intermediador == 3;
    return novo;
}

// Fills a missing IPI situation only; one already on the item is kept when it is opened again.
void GravacaoItemEntrada::valoresAoEditar()
{
    if (campos::numero(nota_, "CODIGO_PAIS") != 55 && !riPaisSemIcms() && campos::nulo(item_, "SITUACAO_TRIBUTARIA_IPI"))
        campos::grava(item_, "SITUACAO_TRIBUTARIA_IPI", QStringLiteral("003"));
}

// Never returns, so the code after a call may rely on the condition having passed. With
// marcadaLote during a multi-CTe import it throws Error instead of Recusada; the catch blocks of
// this class do not take that, and it travels on to the caller and ends the operation.
void GravacaoItemEntrada::recusa(Caixa caixa, const QString& mensagem, FocoItem foco, bool marcadaLote, const QString& titulo)
{
    if (marcadaLote && inbound::vImportacaoMultiCTe)
        throw Error(QString::fromUtf8(kMultiCteInconsistente));
    throw Recusada{RecusaItem{caixa, mensagem, titulo, foco}};
}

// Runs the full checks without posting, yet it is not a pure test: the checks write derived fields
// into the item, and a run that passes ends in gravaBens, which calls the asset callbacks.
std::optional<RecusaItem> GravacaoItemEntrada::confere()
{
    try {
        confereTudo();
    } catch (const Recusada& r) {
        return r.recusa;
    }
    return std::nullopt;
}

// Runs only the part that confereTudo also contains. The same item can therefore pass through
// confereGravacao twice, and whatever is added there must give the same result the second time.
std::optional<RecusaItem> GravacaoItemEntrada::confereAntesDeGravar()
{
    try {
        confereGravacao();
    } catch (const Recusada& r) {
        return r.recusa;
    }
    return std::nullopt;
}

// The order counts, because later checks read what earlier ones wrote. recusaMostrada() is used
// where the called check or callback has dealt with the message itself; recusa() is used where the
// message is given here.
void GravacaoItemEntrada::confereTudo()
{
    // Set before the early return, so a row that is merely being marked gets its value too.
    if (campos::texto(item_, "UTILIZACAO").isEmpty())
        campos::grava(item_, "UTILIZACAO", QStringLiteral("C"));

    // A click on the selection box, a marking walk, or a row without material: nothing to check.
    if (soSelecaoItem(item_, editor_) || campos::nulo(item_, "CODIGO_MATERIAL"))
        return;

    verificaQuantidadeEstoque();
    if (campos::numero(nota_, "CODIGO_PAIS") == 55 && !verificacoesFiscaisBrasil())
        recusaMostrada();

    // A missing callback counts as passed; only one that answers false refuses.
    if (contexto_.validaSomaParcelaCIAPBem && !contexto_.validaSomaParcelaCIAPBem())
        recusaMostrada();

    if (campos::texto(item_, "UF_DESEMBARACO") == QLatin1String("EX"))
        recusa(Caixa::Aviso, QStringLiteral("UF do desembaraço deve ser diferente de EX!"), FocoItem::UfDesembaraco, true);


    const CategoriaItem categoria = riCategoria(nota_);
    // Either the category's flag or the item's direct application calls for the cost distribution
    // check. It answers false for a service order quantity that disagrees, while a total that
    // disagrees only warns.
    if ((categoria.numero("OBJETO_CUSTO_ITEM_NOTA_ENTRADA") == 1 || campos::numero(item_, "APLICACAO_DIRETA") == 1)
        && !Verifica_RateioItem()) {
        campos::edita(item_);
        recusaMostrada();
    }

    verificaAgregado();

    if (categoria.numero("IMPORTACAO") == 1)
        validaDadosImportacao();

    // This tests the resulting unit cost, not the price VALOR_UNITARIO_ITEM that segueEscrita
    // looks at. Zero passes.
    if (campos::numero(item_, "VALOR_UNITARIO") < 0)
        recusa(Caixa::Aviso,
               QStringLiteral("O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do item não "
                              "está maior que o Total de Produtos/Serviços!"),
               FocoItem::Nenhum, true);

    // Has to come before the checks below: it may zero VALOR_BASE_CIAP_BEM, which verificaCiap
    // reads, and it settles the ICMS ST values that atualizaOperacaoStDief adds up.
    confereGravacao();
    // Sets editor_.quebraPeso for this item; verificaCaixas further down depends on it, so the two
    // must keep this order.
    verificaOcorrencia();
    verificaCiap();
    verificaObservacoesLivros();
    verificaCaixas();

    const QString almoxarifado = ValidaAlmoxarifado(campos::numero(item_, "CODIGO_ALMOXARIFADO"), campos::numero(nota_, "CODIGO_EMPRESA"),
                                                    campos::numero(item_, "CODIGO_MATERIAL"));
    // An empty name stands for a refusal whose message ValidaAlmoxarifado has already shown.
    if (almoxarifado.isEmpty())
        recusaMostrada();
    campos::grava(item_, "NOME_ALMOXARIFADO", almoxarifado);

    verificaIntermediador();
    verificaNotaRemessa();
    atualizaOperacaoStDief();
    verificaSituacaoIcms();
    verificaDifal();

    // Asset records only once nothing can refuse the post any more.
    gravaBens();
}

// Runs the stages that modo allows: Completa checks, posts and writes; SoPost stops after the
// post; another mode posts and writes without checks. Only Recusada becomes a return value; other
// exceptions reach the caller.
std::optional<RecusaItem> GravacaoItemEntrada::grava(ModoGravacaoItem modo)
{
    try {
        // Declared inside the try so that unwinding destroys it before the catch body runs. Moved
        // outside, the transaction would still be open while the refusal is returned. It stays
        // empty when the item query has no database.
        std::optional<db::Transaction> unidade;
        if (item_.hasDatabase())
            unidade.emplace(item_.database());
        if (modo == ModoGravacaoItem::Completa) {
            // The version is compared before the checks, so a stale row is stopped before
            // confereTudo can reach the asset callbacks. A selection click skips the comparison.
            if (!soSelecaoItem(item_, editor_))
                core::confereVersaoRegistro(item_, core::TabelaVersionada::ItemEntrada,
                                            QStringLiteral("O item foi alterado por outra sessão; reabra a nota para ver as alterações e grave de novo."));
            confereTudo();
        }
        item_.post();
        if (modo != ModoGravacaoItem::SoPost)
            segueEscrita();
        // Committed after segueEscrita, so the row and, outside a batch, the refresh of the
        // invoice succeed or fail together.
        if (unidade)
            unidade->commit();
    } catch (const Recusada& r) {
        // the unit is rolled back before the refusal is answered
        return r.recusa;
    }
    return std::nullopt;
}

void GravacaoItemEntrada::segueEscrita()
{
    // a click on the box, or a marking walk: nothing is written or regenerated
    if (soSelecaoItem(item_, editor_)) {
        // Accepts the cached change of this one column, so a click does not leave the row waiting
        // to be written because of its mark.
        if (item_.findField(QStringLiteral("SELECIONADO")))
            item_.acceptCachedField(QStringLiteral("SELECIONADO"));
        return;
    }
    // Read together with escrito before the row is written, so the decision rests on the values
    // that were posted.
    const double precoItem = campos::numero(item_, "VALOR_UNITARIO_ITEM");
    const bool escrito = itemEscritoAoGravar(item_);
    if (escrito) {
        // the row reaches the table now, not with the invoice's save (a walk's row that would be
        // written as it is stored is left as it is)
        if (!editor_.lote || !editor_.lote->escritaDispensavel(item_))
            item_.applyUpdates();
        // Runs even when the batch found the write unnecessary, so the row does not stay among the
        // pending updates.
        item_.commitUpdates();
    }
    // an item without price stays for the invoice's save, and still regenerates the taxes
    const bool regenera = escrito || precoItem == 0;
    // Three cases follow from the prices. Price 10 with goods value 100 is written and refreshes
    // everything; price 0 is not written but regenerates the taxes; price 10 with goods value 0
    // does neither. In a batch the outcome is only noted, and conclui acts on it later.
    if (editor_.lote)
        editor_.lote->anota(item_, escrito, regenera);
    else if (escrito)
        atualizaNotaAposItens(nota_, editor_, item_);
    else if (regenera)
        regeraTributacaoItens(nota_, editor_);
}

// An item is written at once only with a material, a positive price and a positive goods value. A
// price of 10 with a goods value of 0 answers false.
bool itemEscritoAoGravar(const db::Query& item)
{
    return !campos::nulo(item, "CODIGO_MATERIAL") && campos::numero(item, "VALOR_UNITARIO_ITEM") > 0
           && campos::numero(item, "VALOR_MERCADORIA") > 0;
}

// The editor is told after the regeneration, so whatever it reads again in its callback comes from
// the new taxes.
void regeraTributacaoItens(db::Query& nota, IEditorItensNota& editor)
{
    regeraTributacaoNota(riBase(), campos::numero(nota, "SEQUENCIAL_NOTA_ENTRADA"));
    editor.aposRegenerarTributacao();
}

// Keeps a fixed order: the editor's own follow-up for the item, the taxes, then the invoice's
// totals. The totals come last so that they are worked out after the taxes were regenerated, and
// only while the editor keeps the invoice.
void atualizaNotaAposItens(db::Query& nota, IEditorItensNota& editor, db::Query& item)
{
    editor.aposEscreverItem(item);
    regeraTributacaoItens(nota, editor);
    if (editor.mantemNota())
        AtualizaValorNota(nota, [&editor] { editor.gravaNota(); });
}

// Installs itself in the editor and remembers the batch that was there before. Batches can
// therefore be nested, provided that the inner one ends first. leituras_ opens the shared reads
// that riCategoria and riSituacaoIcms use during the walk.
LoteGravacaoItens::LoteGravacaoItens(IEditorItensNota& editor, db::Query& nota)
    : editor_(editor), nota_(nota), anterior_(editor.lote)
{
    editor_.lote = this;
    leituras_.emplace();
}

// Only puts the former batch back. A walk that leaves early, for instance by an exception, does
// not refresh the invoice; that work belongs to conclui.
LoteGravacaoItens::~LoteGravacaoItens() { editor_.lote = anterior_; }

// Compares addresses, so it holds for that very query object and not for another one with the same
// rows. One earlier item left unwritten is enough to make each later row be written.
bool LoteGravacaoItens::escritaDispensavel(const db::Query& item) const
{
    return itensLidos_ == &item && semPendentes_ && itemComoGravado(item);
}

// semPendentes_ and regenera_ only ever change one way: after the results written, unwritten,
// written, semPendentes_ stays false. itemEscrito_ keeps the address of the latest written query,
// which therefore has to live until conclui.
void LoteGravacaoItens::anota(db::Query& item, bool escrito, bool regenera)
{
    semPendentes_ = semPendentes_ && escrito;
    if (escrito)
        itemEscrito_ = &item;
    regenera_ = regenera_ || regenera;
}

// Does the postponed work once: a walk over 40 written items ends in one tax regeneration and one
// update of the totals.
void LoteGravacaoItens::conclui()
{
    // what follows on the invoice reads everything afresh
    leituras_.reset();
    // Restored before the refresh, so that an item posted from one of the editor's callbacks is
    // handled at once and is not noted in a batch that is ending.
    editor_.lote = anterior_;
    // A written item takes precedence because its refresh already includes the tax regeneration;
    // the second branch serves a walk that wrote nothing but met items without a price.
    if (itemEscrito_)
        atualizaNotaAposItens(nota_, editor_, *itemEscrito_);
    else if (regenera_)
        regeraTributacaoItens(nota_, editor_);
    // Cleared so that a second call finds nothing left to do.
    itemEscrito_ = nullptr;
    regenera_ = false;
}

void GravacaoItemEntrada::verificaQuantidadeEstoque()
{
    // a price complement's or an ICMS transfer's item carries no quantity
    if (contexto_.notaSemQuantidade)
        return;
    // A category that moves no stock and asks for no order or contract leaves the quantity to the
    // order or occurrence report: the item editor locks it at zero, so zero is no fault here.
    if (editor_.Estoque == 0 && editor_.obriga_ordem_compra == 0 && editor_.contrato_despesa == 0)
        return;
    // Tests the quantity that was typed: the purchase quantity when there is one, otherwise the
    // quantity in QUANTIDADE_UND.
    const char* digitada = campos::nulo(item_, "QUANTIDADE_CONVERSAO") ? "QUANTIDADE_UND" : "QUANTIDADE_CONVERSAO";
    if (campos::numero(item_, digitada) <= 0)
        recusa(Caixa::Erro, QStringLiteral("A quantidade do item deve ser maior que zero! Por favor verifique!"),
               FocoItem::QuantidadeCompra, true);
    // This is reached with a valid typed quantity. A purchase quantity of 5 with QUANTIDADE_UND at
    // 0 points to the conversion factor, hence the different message. Without a purchase quantity
    // the first test has already covered this one.
    if (campos::numero(item_, "QUANTIDADE_UND") > 0)
        return;
    recusa(Caixa::Erro,
           QStringLiteral("Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de "
                          "conversão(Cadastro do Material) da unidade de medida informada!"),
           FocoItem::QuantidadeCompra, true);
}

// Stops at the first failure, so the user meets one problem at a time. False makes confereTudo
// raise a refusal without a text of its own; the deferral limits throw with their own message.
bool GravacaoItemEntrada::verificacoesFiscaisBrasil()
{
    const double cfop = campos::numero(item_, "CODIGO_NATUREZA_OPERACAO");
    // During a multi-CTe import the CFOP is not validated here; the other checks still run.
    if (!inbound::vImportacaoMultiCTe && !ValidaCFOPEntrada(cfop))
        return false;
    const double diferido = campos::numero(item_, "ICMS_DIFERIDO");
    // The accepted range is 0 to 100 with both ends included.
    if (diferido > 100)
        recusa(Caixa::Erro, QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"),
               FocoItem::Nenhum, true, QStringLiteral("Atenção"));
    if (diferido < 0)
        recusa(Caixa::Erro,
               QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"),
               FocoItem::Nenhum, true, QStringLiteral("Atenção"));
    // The validator takes the field behind the control, so an absent control has to become a null
    // field before the call.
    IEdicaoFiscal* baseCredito = edicao(CampoFiscalItem::DescricaoBaseCredito);
    if (!ValidaBaseCreditoCFOP(baseCredito ? baseCredito->campo() : nullptr, cfop, campos::numero(item_, "CODIGO_BASE_CREDITO")))
        return false;
    IEdicaoFiscal* tipoCredito = edicao(CampoFiscalItem::DescricaoTipoCredito);
    if (!ValidaTipoCreditoCFOP(tipoCredito ? tipoCredito->campo() : nullptr, cfop, campos::numero(item_, "CODIGO_TIPO_CREDITO")))
        return false;
    if (!ValidaSituacaoTributariaICMS(campos::texto(item_, "CODIGO_SITUACAO_TRIBUTARIA"), true,
                                      edicao(CampoFiscalItem::AliquotaIcms), editor_.NFE_transferenciaICMS,
                                      edicao(CampoFiscalItem::ValorIcms), nullptr,
                                      campos::texto(nota_, "SEQUENCIAL_CATEGORIA_ENTRADA"), 0))
        return false;
    if (!ValidaSituacaoTributariaIPI(campos::texto(item_, "SITUACAO_TRIBUTARIA_IPI"), true, edicao(CampoFiscalItem::AliquotaIpi),
                                     edicao(CampoFiscalItem::ValorIpi), nullptr))
        return false;
    if (!ValidaSituacaoTributariaPisCofins(campos::texto(item_, "SITUACAO_TRIBUTARIA_PIS"), true,
                                           edicao(CampoFiscalItem::AliquotaPis), edicao(CampoFiscalItem::ValorPis),
                                           edicao(CampoFiscalItem::AliquotaCofins),
                                           edicao(CampoFiscalItem::ValorCofins), nullptr, nullptr))
        return false;
    return ValidaPisCofinsPessoaFisica(campos::texto(item_, "SITUACAO_TRIBUTARIA_PIS"), campos::numero(nota_, "CODIGO_FORNECEDOR"));
}

// Keeps description and id in step with the code: without a code both are cleared. In the
// callback's answer, first is the description and second the id.
void GravacaoItemEntrada::verificaAgregado()
{
    if (campos::nulo(item_, "CODIGO_AGREGADO")) {
        campos::grava(item_, "DESC_AGREGADO", QString());
        campos::grava(item_, "ID_AGREGADO", QVariant());
        return;
    }
    if (!contexto_.bem)
        return;
    if (const auto bem = contexto_.bem(campos::valor(item_, "CODIGO_AGREGADO"))) {
        campos::grava(item_, "DESC_AGREGADO", bem->first);
        campos::grava(item_, "ID_AGREGADO", bem->second);
    }
}

void GravacaoItemEntrada::validaDadosImportacao()
{
    // Blanks count as missing here, whereas the entries tested with campos::nulo accept a zero.
    // The zeros that valoresIniciais writes for customs expenses and IOF therefore pass, while the
    // import base has to differ from 0.
    const auto vazio = [this](const char* campo) { return campos::texto(item_, campo).trimmed().isEmpty(); };
    const struct {
        bool falta;
        const char* mensagem;
        FocoItem foco;
    } checagens[] = {
        {campos::nulo(item_, "TIPO_DI"), "Para nota de importação é necessário informar o Tipo DI!", FocoItem::TipoDi},
        {vazio("NUMERO_DI"), "Para nota de importação é necessário informar o Número DI!", FocoItem::NumeroDi},
        {vazio("DATA_REGISTRO_DI"), "Para nota de importação é necessário informar a Data Registro DI!", FocoItem::DataRegistroDi},
        {vazio("ID_ENTIDADE_EXPORTADOR"), "Código do exportador incorreto ou não informado!", FocoItem::Exportador},
        {vazio("UF_DESEMBARACO"), "Para nota de importação é necessário informar a UF Desembaraço!", FocoItem::UfDesembaraco},
        {vazio("LOCAL_DESEMBARACO"), "Para nota de importação é necessário informar o Local Desembaraço!", FocoItem::LocalDesembaraco},
        {vazio("DATA_DESEMBARACO"), "Para nota de importação é necessário informar a Data Desembaraco!", FocoItem::DataDesembaraco},
        {campos::numero(item_, "BASE_CALCULO_IMPORTACAO") == 0,
         "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!", FocoItem::BaseImportacao},
        {campos::nulo(item_, "DESPESAS_ADUANEIRAS"), "Para nota de importação é necessário informar o valor de despesas aduaneiras!",
         FocoItem::DespesasAduaneiras},
        {campos::nulo(item_, "IOF"), "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!",
         FocoItem::Iof},
    };
    // recusa throws at the first missing value, so the order of the table is the order in which
    // the user is asked: with Tipo DI and IOF both null, Tipo DI comes first. The last argument is
    // false, so a multi-CTe import gets an ordinary refusal too.
    for (const auto& c : checagens)
        if (c.falta)
            recusa(Caixa::Aviso, QString::fromUtf8(c.mensagem), c.foco, false);
}

// Does more than check: it derives the stock quantity, the asset ids and the COFINS values from
// the other fields. It runs from confereTudo and alone from confereAntesDeGravar, so it must not
// count on earlier steps of the full check.
void GravacaoItemEntrada::confereGravacao()
{
    // Quantity in the stock unit.
    {
        db::Query q(riBase());
        q.sql() << "SELECT /*PRG #1754*/ KAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:MATERIAL,:QUANTIDADE,:UNIDADE) QTDE FROM DUAL ";
        q.paramByName(QStringLiteral("MATERIAL")).setAsFloat(campos::numero(item_, "CODIGO_MATERIAL"));
        q.paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(campos::numero(item_, "QUANTIDADE_UND"));
        q.paramByName(QStringLiteral("UNIDADE")).setAsString(campos::texto(item_, "UNIDADE_ENTRADA"));
        q.open();
        const double qtde = q.fieldByName(QStringLiteral("QTDE")).asFloat();
        // Three boxes of twelve give 36. When the conversion answers 0 or less, the purchase
        // quantity is taken over unchanged.
        campos::grava(item_, "QUANTIDADE", qtde > 0 ? QVariant(qtde) : campos::valor(item_, "QUANTIDADE_CONVERSAO"));
    }

    // Lots: the item's quantity against its lots' total.
    if (contexto_.totalLote && campos::texto(item_, "UTILIZA_LOTE_VALIDADE") == QLatin1String("S")
        && item_.state() == db::DatasetState::Edit && !contexto_.ClickAdiciona) {
        // The comparison is exact: 10 on the item against 9.5 in the lots is a divergence. It
        // applies to an item being edited, not to one being inserted.
        if (campos::numero(item_, "QUANTIDADE_UND") != contexto_.totalLote(campos::valor(item_, "SEQUENCIAL_ITEM_ENTRADA"))) {
            // An import writes the divergence to its log and goes on; a user at the editor is
            // refused.
            if (inbound::vImportacaoMultiCTe) {
                editor_.GravaLogErroMultiCTE(QString::fromUtf8(kMultiCteInconsistente));
            } else {
                campos::edita(item_);
                recusa(Caixa::Erro, QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"), FocoItem::Nenhum, false);
            }
        }
    }

    // Brand and model of the asset; the model is looked up within the row's brand.
    if (!campos::nulo(item_, "CODIGO_MARCA_BEM"))
        campos::grava(item_, "ID_MARCA_BEM",
                core::buscaCampo(db::SqlFragment("KAVRO_FIS.MARCA_BEM"), db::SqlFragment("ID_MARCA_BEM"),
                                 db::SqlFragment("CODIGO_MARCA_BEM"), db::SqlFragment(""), campos::valor(item_, "CODIGO_MARCA_BEM")));
    // Comes after the brand because the model's key depends on the ID_MARCA_BEM just resolved. The
    // same model code may exist under two brands.
    if (!campos::nulo(item_, "CODIGO_MODELO_BEM")) {
        db::Query q(riBase());
        q.sql() << "SELECT ID_MODELO_BEM FROM KAVRO_FIS.MODELO_BEM"
                << " WHERE CODIGO_MODELO_BEM = :CODIGO_MODELO_BEM AND ID_MARCA_BEM = :ID_MARCA_BEM";
        q.paramByName(QStringLiteral("CODIGO_MODELO_BEM")).setAsFloat(campos::numero(item_, "CODIGO_MODELO_BEM"));
        // A null brand is bound as null, which matches no row, so ID_MODELO_BEM is cleared below.
        if (campos::nulo(item_, "ID_MARCA_BEM"))
            q.paramByName(QStringLiteral("ID_MARCA_BEM")).setValue(QVariant());
        else
            q.paramByName(QStringLiteral("ID_MARCA_BEM")).setAsFloat(campos::numero(item_, "ID_MARCA_BEM"));
        q.open();
        campos::grava(item_, "ID_MODELO_BEM", q.isEmpty() ? QVariant() : q.field(0).value());
    }

    if (contexto_.controle_patrimonial == 1) {
        // The depreciation flag follows the asset's category and replaces the 1 that a new item
        // starts with.
        if (!campos::nulo(item_, "ID_CATEGORIA_BEM"))
            campos::grava(item_, "CALCULAR_DEPRECIACAO",
                    core::buscaCampo(db::SqlFragment("KAVRO_FIS.CATEGORIA"), db::SqlFragment("CALCULAR_DEPRECIACAO"),
                                     db::SqlFragment("ID_CATEGORIA"), db::SqlFragment(""), campos::valor(item_, "ID_CATEGORIA_BEM")));
        // Only an explicit 0 clears the base; a null flag leaves it alone.
        if (!campos::nulo(item_, "GERAR_CIAP_BEM") && campos::numero(item_, "GERAR_CIAP_BEM") == 0)
            campos::grava(item_, "VALOR_BASE_CIAP_BEM", 0.0);
    }

    verificaSubstituicao();

    // PIS leads here: a COFINS situation or rate entered differently is overwritten at each check.
    campos::grava(item_, "SITUACAO_TRIBUTARIA_COFINS", campos::valor(item_, "SITUACAO_TRIBUTARIA_PIS"));
    campos::grava(item_, "ALIQUOTA_PIS", campos::valor(item_, "ALIQUOTA_PERCENTUAL_PIS"));
    campos::grava(item_, "ALIQUOTA_COFINS", campos::valor(item_, "ALIQUOTA_PERCENTUAL_COFINS"));
    // With a non-zero VALOR_ICMS_DESTACADO_NFE the COFINS base is left as it stands; otherwise it
    // follows the PIS base.
    if (campos::numero(item_, "VALOR_ICMS_DESTACADO_NFE") == 0)
        campos::grava(item_, "BASE_CALCULO_COFINS", campos::valor(item_, "BASE_CALCULO_PIS"));
}

// Keeps two sets of ICMS ST fields from being filled together. With credit the item must carry
// base, rate and value, and the retained base and rates are cleared. Without credit the ST base
// and rates are cleared, and the format decides what the value may be. A category with
// RESSARCIMENTO_ST leaves the fields as they are.
void GravacaoItemEntrada::verificaSubstituicao()
{
    // the category's ressarcimento_st, among its columns read in full
    if (const CategoriaItem categoria = riCategoria(nota_); categoria.existe() && categoria.numero("RESSARCIMENTO_ST") != 0)
        return;
    const SituacaoIcmsItem st = riSituacaoIcms(campos::texto(item_, "CODIGO_SITUACAO_TRIBUTARIA"));
    // A code without a row counts as without credit here; verificaSituacaoIcms refuses it later in
    // the full check.
    const bool comCredito = st.existe && st.substituicao == 1;
    const auto recusaSt = [this](const char* mensagem, FocoItem foco) { recusa(Caixa::Erro, QString::fromUtf8(mensagem), foco, false); };
    // The three amounts are tested before the retained fields are cleared, so a refusal leaves
    // those as the user entered them.
    if (comCredito) {
        if (campos::numero(item_, "BASE_CALCULO_ICMS_ST") == 0)
            recusaSt("Informe Base Calculo ICMS ST ", FocoItem::BaseIcmsSt);
        if (campos::numero(item_, "ALIQUOTA_ICMS_ST") == 0)
            recusaSt("Informe Aliquota ICMS ST ", FocoItem::AliquotaIcmsSt);
        if (campos::numero(item_, "VALOR_ICMS_ST") == 0)
            recusaSt("Informe Valor ICMS ST ", FocoItem::ValorIcmsSt);
        campos::grava(item_, "FORMATO_ICMS_ST_RETIDO", QVariant());
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
            campos::grava(item_, c, 0.0);
        return;
    }
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
        campos::grava(item_, c, 0.0);
    const double formato = campos::numero(item_, "FORMATO_ICMS_ST_RETIDO");
    // Must precede the test on the value below. With format 2 an ST value of 50 becomes 0; with
    // format 1 it stays; without a format it is kept and then refused.
    if (formato == 2 || campos::nulo(item_, "VALOR_ICMS_ST"))
        campos::grava(item_, "VALOR_ICMS_ST", 0.0);
    const bool comFormato = formato == 1 || formato == 2;
    if (campos::numero(item_, "VALOR_ICMS_ST") > 0 && !comFormato)
        recusaSt("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório Informar o Formato!",
                 FocoItem::FormatoIcmsSt);
    // Format 2 needs the retained base and rate, and the next check asks for the retained value in
    // format 1 as well as 2.
    if (formato == 2 && (campos::numero(item_, "BASE_CALCULO_ICMS_ST_RETIDO") == 0 || campos::numero(item_, "ALIQUOTA_ICMS_ST_RETIDO") == 0))
        recusaSt("Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no Estabecimento, é "
                 "Obrigatório Informar Base de Calculo, Aliquota e Valor!",
                 FocoItem::FormatoIcmsSt);
    if (comFormato && campos::numero(item_, "VALOR_ICMS_ST_RETIDO") == 0)
        recusaSt("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório Informar o valor de ICMS ST!",
                 FocoItem::FormatoIcmsSt);
}

// Compares the cost distribution with the item's amount. A total that disagrees only warns and
// still answers true; the one way to false is a service order quantity that differs where the
// category or the invoice demands it.
bool GravacaoItemEntrada::Verifica_RateioItem()
{
    // When the context carries a distribution, its keys replace the item's in the query, so the
    // totals belong to that distribution.
    const auto& distribuicao = contexto_.distribuicao;

    db::Query q(riBase());
    q.sql() << "SELECT /*PRG #1754*/ NVL(SUM(VALOR),0) TOTAL, SUM(nvl(QUANTIDADE_OS_MANUTENCAO,0)) QUANTIDADE_OS_MANUTENCAO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA "
            << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setAsFloat(distribuicao ? distribuicao->sequencialNota : campos::numero(item_, "SEQUENCIAL_NOTA_ENTRADA"));
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(distribuicao ? distribuicao->material : campos::numero(item_, "CODIGO_MATERIAL"));
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
        .setAsFloat(distribuicao ? distribuicao->almoxarifado : campos::numero(item_, "CODIGO_ALMOXARIFADO"));
    q.open();
    // The sums have no GROUP BY, so a row comes back even without a distribution, and NVL makes
    // its total 0.
    const double distribuido = q.fieldByName(QStringLiteral("TOTAL")).asFloat();
    const QString textoDistribuido = textoCustoItem(distribuido);

    // Without a goods value there is nothing to compare; the warning appears only when a
    // distribution was handed in.
    if (campos::numero(item_, "VALOR_MERCADORIA") == 0) {
        if (distribuicao)
            ui::dialogs().warning(QStringLiteral("O total do rateio custo ( ") + textoDistribuido + QStringLiteral(" ) não confere com o ")
                                  + QLatin1Char('\n') + QStringLiteral("valor da nota ( 0,00 ) !"));
        return true;
    }

    const double valorTotal = campos::numero(item_, "VALOR_TOTAL");
    const bool semDescontoNota = campos::numero(nota_, "DESCONTOS") <= 0
                                 || campos::numero(nota_, "TOTAL_PRODUTOS") + campos::numero(nota_, "VALOR_SERVICO") <= 0;
    // Example: total 100, invoice discount share 10, freight 5, other expenses 2, no ICMS ST and 8
    // retained gives 100 - 10 + 5 + 2 + 8 = 105. With an ICMS ST value of 4 the retained 8 is left
    // out and 97 is expected.
    double esperado = semDescontoNota ? valorTotal : valorTotal - campos::numero(item_, "DESCONTO_NOTA");
    esperado += campos::numero(item_, "VALOR_FRETE") + campos::numero(item_, "DESPESAS_ACESSORIAS");
    if (campos::numero(item_, "VALOR_ICMS_ST") <= 0)
        esperado += campos::numero(item_, "VALOR_ICMS_ST_RETIDO");
    // An item without a total has no amount to compare: the distribution never agrees with it.
    const bool confere = valorTotal != 0 && custosItemConferem(esperado, distribuido);
    // Returning here also skips the service order check, so a quantity is compared only once the
    // amounts agree.
    if (!confere) {
        const QString textoEsperado = valorTotal != 0 ? textoCustoItem(esperado) : QString();
        ui::dialogs().warning(QStringLiteral("O total do rateio custo ( ") + textoDistribuido + QStringLiteral(" ) não confere com o ")
                              + QLatin1Char('\n') + QStringLiteral("valor da nota ( ") + textoEsperado + QStringLiteral(" ) !"));
        return true;
    }
    const double quantidadeOs = q.fieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).asFloat();
    const double quantidade = campos::numero(item_, "QUANTIDADE_CONVERSAO");
    double exigeOs = campos::numero(nota_, "EXIGE_OS_MNT_APLICACAO_DIRETA");
    // As with IMPORTACAO in valoresIniciais, the category is asked only when the invoice query
    // does not carry the column.
    if (!nota_.findField(QStringLiteral("EXIGE_OS_MNT_APLICACAO_DIRETA")))
        exigeOs = riCategoria(nota_).numero("EXIGE_OS_MNT_APLICACAO_DIRETA");
    // All three conditions are needed: differing quantities, a demand for service orders and an
    // invoice whose SITUACAO is not 'F'.
    if (quantidade != quantidadeOs && exigeOs == 1 && campos::texto(nota_, "SITUACAO") != QLatin1String("F")) {
        ui::dialogs().error(QStringLiteral("A quantidade ( ") + riNumeroTexto(quantidadeOs)
                            + QStringLiteral(" ) da ordem de serviço na distribuição não confere com a ") + QLatin1Char('\n')
                            + QStringLiteral("quantidade do item ( ") + riNumeroTexto(quantidade)
                            + QStringLiteral(" ) ! Por Favor verifique!"));
        return false;
    }
    return true;
}

// Reads the warehouse and its stock once and uses the same reading for the judgement and the name,
// so the name returned belongs to what was checked.
QString GravacaoItemEntrada::ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material)
{
    const EstoqueAlmoxarifado estoque = leEstoqueAlmoxarifado(riBase(), codigo_almoxarifado, codigo_material);
    if (const QString recusa = recusaAlmoxarifadoItem(estoque, codigo_almoxarifado, codigo_empresa, codigo_material); !recusa.isEmpty()) {
        ui::dialogs().error(recusa);
        return {};
    }
    return estoque.nome;
}

void GravacaoItemEntrada::verificaOcorrencia()
{
    // Reset first, so that the value left by another item cannot release this one from the box
    // quantity in verificaCaixas.
    editor_.quebraPeso = 0;
    if (editor_.solicita_boletim_ocorrencia != 1)
        return;
    db::Query q(riBase());
    q.sql() << "SELECT NVL(M.QUEBRA_PESO, 0) QUEBRA_PESO"
            << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI"
            << "  JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV"
            << "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
            << "  JOIN KAVRO_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = BI.CODIGO_MOTIVO_DEVOLUCAO_VENDA"
            << " WHERE P.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << " ORDER BY BI.ID_BOLETIM_OCORRENCIA_DEV_ITEM";
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(campos::numero(item_, "CODIGO_MATERIAL"));
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(campos::numero(nota_, "SEQUENCIAL_NOTA_ENTRADA"));
    q.open();
    // The inner joins also leave out a report item whose return reason is not found, so such an
    // item is refused like a material that is not in the report.
    if (q.isEmpty())
        recusa(Caixa::Erro, QStringLiteral("O Material deverá pertencer ao Boletim de Ocorrência selecionado! "), FocoItem::Nenhum, true);
    // A material that appears several times in the report takes the flag of its first item by key.
    editor_.quebraPeso = q.field(0).asInteger();
}

// Settles VALOR_ORIGINAL_CIAP_BEM by case: zero when no CIAP is generated, a copy of the base for
// operations beginning with A or R, and a value the user must supply for T. Other operations leave
// it alone.
void GravacaoItemEntrada::verificaCiap()
{
    if (campos::numero(item_, "GERAR_CIAP_BEM") != 1) {
        campos::grava(item_, "VALOR_ORIGINAL_CIAP_BEM", 0.0);
        return;
    }
    if (contexto_.controle_patrimonial != 1)
        return;
    const QString operacao = contexto_.vOperacaoControlePatrimonial;
    if (operacao.startsWith(QLatin1Char('A')) || operacao.startsWith(QLatin1Char('R'))) {
        campos::grava(item_, "VALOR_ORIGINAL_CIAP_BEM", campos::valor(item_, "VALOR_BASE_CIAP_BEM"));
        return;
    }
    if (operacao != QLatin1String("T"))
        return;
    const double original = campos::numero(item_, "VALOR_ORIGINAL_CIAP_BEM");
    if (original == 0)
        recusa(Caixa::Erro, QStringLiteral("Por Favor Informe o Valor Original do CIAP!"), FocoItem::Nenhum, true);
    // With 30 instalments and a base of 1000, an original value of 1000 is refused and 1200
    // passes. From 48 instalments on the two may be equal.
    if (campos::numero(item_, "NUMERO_PARCELA_CIAP_BEM") < 48 && campos::numero(item_, "VALOR_BASE_CIAP_BEM") >= original) {
        // Zeroed before the refusal, so the next attempt asks for the original value again unless
        // a new one was entered.
        campos::grava(item_, "VALOR_ORIGINAL_CIAP_BEM", 0.0);
        recusa(Caixa::Erro,
               QStringLiteral("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de Parcelas é menor "
                              "que 48. Por Favor Verifique!"),
               FocoItem::Nenhum, true);
    }
}

void GravacaoItemEntrada::verificaObservacoesLivros()
{
    if (campos::numero(item_, "IMPRIME_OBS_LIVROS") != 1)
        return;
    // Tests for blank text, so a typed "0" is accepted. The five fields share one message, and the
    // first blank one ends the check.
    for (const char* c : {"IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                          "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_VALOR_ICMS"})
        if (campos::texto(item_, c).trimmed().isEmpty())
            recusa(Caixa::Erro,
                   QStringLiteral("Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao "
                                  "ICMS da nota do fornecedor!"),
                   FocoItem::Nenhum, false);
}

void GravacaoItemEntrada::verificaCaixas()
{
    // Depends on verificaOcorrencia having run for this item: a non-zero quebraPeso lifts the
    // demand for boxes.
    if (editor_.quebraPeso != 0 || editor_.utilizaQuantidadeCaixa != 1)
        return;
    // With this setting the quantity is demanded only if the invoice's report holds an item whose
    // order item has shipping mode 'L'. The query looks at the whole report, not just at this
    // item's material.
    if (editor_.vInformarQtdeAuxMovEstoque == 1) {
        db::Query q(riBase());
        q.sql() << "SELECT 1 FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                << "  JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
                << "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
                << "  JOIN KAVRO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = BI.SEQUENCIAL_ITEM_PEDIDO"
                << " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                << "   AND ip.modo_embarque = 'L'";
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(campos::numero(nota_, "SEQUENCIAL_NOTA_ENTRADA"));
        q.open();
        if (q.isEmpty())
            return;
    }
    if (campos::numero(item_, "QUANTIDADE_CAIXA") > 0)
        return;
    recusa(Caixa::Erro,
           editor_.solicita_boletim_ocorrencia == 1
               ? QStringLiteral("Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da Devolução informado "
                                "neste Item do B.O. não estiver configurado como Quebra de Peso! ")
               : QStringLiteral("A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"),
           FocoItem::Nenhum, false);
}

void GravacaoItemEntrada::verificaIntermediador()
{
    const double tipo = campos::numero(item_, "IMPORT_TIPO_INTERMEDIADOR");
    // The same two types that make valoresIniciais show the intermediary.
    if ((tipo == 2 || tipo == 3) && campos::nulo(item_, "IMPORT_ID_ENTIDADE_INTER"))
        recusa(Caixa::Aviso, QStringLiteral("Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!"),
               FocoItem::Intermediador, false);
}

void GravacaoItemEntrada::verificaNotaRemessa()
{
    // When the setting is off, the reference is cleared even if it was filled, so no link to a
    // remittance invoice stays on the item.
    if (editor_.vRealizaApontamentoRetornoNotaRemessa != 1) {
        campos::grava(item_, "SEQUENCIAL_NOTA_SAIDA", QVariant());
        return;
    }
    if (campos::numero(item_, "SEQUENCIAL_NOTA_SAIDA") == 0)
        recusa(Caixa::Erro,
               QStringLiteral("Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de Retorno por "
                              "Nota de Remessa, portanto, torna-se obrigatório o preenchimento da Nota Remessa!"),
               FocoItem::NotaRemessa, false);
}

// Looks the operation up again only when the CFOP changed and the operation did not. CFOP 1102
// changed to 1403 triggers it; if the operation was changed in the same edit, that choice stands.
// Null and 0 count as equal, so filling a null CFOP with 0 is no change. verificaSubstituicao must
// have run, because it may alter the ST value summed here.
void GravacaoItemEntrada::atualizaOperacaoStDief()
{
    const auto numeroOuZero = [](const QVariant& v) { return db::convert::toFloat(core::valorOuPadrao(v, 0)); };
    const bool cfopMudou = numeroOuZero(campos::antigo(item_, "CODIGO_NATUREZA_OPERACAO"))
                           != numeroOuZero(campos::valor(item_, "CODIGO_NATUREZA_OPERACAO"));
    const bool operacaoMudou = db::convert::toString(core::valorOuPadrao(campos::antigo(item_, "OPERACAO_ST_DIEF"), 0))
                               != db::convert::toString(core::valorOuPadrao(campos::valor(item_, "OPERACAO_ST_DIEF"), 0));
    if (!cfopMudou || operacaoMudou)
        return;
    campos::grava(item_, "OPERACAO_ST_DIEF",
            core::buscaOperacaoStDief(db::SqlFragment("'DE','FE'"), campos::numero(item_, "CODIGO_NATUREZA_OPERACAO"),
                                      campos::numero(item_, "VALOR_ICMS_ST") + campos::numero(item_, "VALOR_ICMS_ST_RETIDO")));
}

// A null code passes, an unknown one is refused. A situation with a reduction type above 0 also
// needs a non-zero REDUCAO_ICMS.
void GravacaoItemEntrada::verificaSituacaoIcms()
{
    if (campos::nulo(item_, "CODIGO_SITUACAO_TRIBUTARIA"))
        return;
    const SituacaoIcmsItem situacao = riSituacaoIcms(campos::texto(item_, "CODIGO_SITUACAO_TRIBUTARIA"));
    if (!situacao.existe)
        recusa(Caixa::Erro, QStringLiteral("Código Situação Tributária ICMS inválido!"), FocoItem::Nenhum, true);
    if (situacao.tipoReducao > 0 && campos::numero(item_, "REDUCAO_ICMS") == 0)
        recusa(Caixa::Erro,
               QStringLiteral("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de "
                              "Redução."),
               FocoItem::ReducaoIcms, true);
}

void GravacaoItemEntrada::verificaDifal()
{
    // The internal rate is demanded only for calculation form 'D' with a positive differential;
    // otherwise a missing rate is accepted.
    if (campos::texto(nota_, "FORMA_CALCULO_DIFAL") != QLatin1String("D") || campos::numero(item_, "DIFERENCIAL_ALIQUOTA") <= 0)
        return;
    if (campos::numero(item_, "ALIQUOTA_ICMS_INTERNO") <= 0)
        recusa(Caixa::Erro,
               QStringLiteral("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao "
                              "Diferencial de Alíquota."),
               FocoItem::AliquotaInterna, true);
}

// Chooses by the row's state, so it has to run before item_.post(), which ends the edit or insert.
// In another state, or without the callback, nothing happens.
void GravacaoItemEntrada::gravaBens()
{
    if (item_.state() == db::DatasetState::Edit) {
        if (contexto_.atualizaDadosBemPatrimonio)
            contexto_.atualizaDadosBemPatrimonio();
    } else if (item_.state() == db::DatasetState::Insert) {
        if (contexto_.GerarBem)
            contexto_.GerarBem();
    }
}

} // namespace kavro::inbound
