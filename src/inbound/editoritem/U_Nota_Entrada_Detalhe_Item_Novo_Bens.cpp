// The asset routines the invoice editor's item rules call (the asset tab's own handlers come with
// it): the item's fixed assets made from the row, the initial code's asset kept up to date, the
// CIAP instalments removed with the item.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "inbound/itens/BensItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {
namespace {

// Keeps an invoice item's fixed-asset data in step between the item row in MainTable, the asset
// records and the CIAP instalments. The routines read and fill that row, hand the heavier work to
// shared helpers or SQL on the connection obtained here, then reopen the queries that show the
// result. Making assets or instalments needs controle_patrimonial at 1 and operation "A" or "T";
// other items pass through untouched. A refusal reaches the caller either as false or as an Abort
// thrown after a dialog. ligaEventosBens has to run before the registration rows get their guards.
db::Database baseBensItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// A block of the system's SQL with its numbers bound by name.
void executaBlocoBensItem(std::initializer_list<const char*> linhas, std::initializer_list<std::pair<const char*, double>> valores)
{
    // Values are bound as floating point, so this helper suits numeric parameters only. Each name
    // must match a placeholder in the block, written without its colon.
    db::Query q(baseBensItem());
    for (const char* l : linhas)
        q.sql() << QString::fromUtf8(l);
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setAsFloat(v);
    q.execSql();
}

} // namespace

// The CIAP instalments of a new-asset item against its count and base, while the check is armed and
// "Gerar CIAP" is ticked; armed again after every check.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSomaParcelaCIAPBem()
{
    // True means there is nothing to object to, which includes a missing row and an item that
    // makes no new assets.
    db::Query* item = MainTable;
    const bool operacaoNova = vOperacaoControlePatrimonial == QLatin1String("A") || vOperacaoControlePatrimonial == QLatin1String("T");
    if (!item || controle_patrimonial != 1 || !operacaoNova)
        return true;
    // Opened ahead of the armed test, so Q_CiapBem holds this item's instalments even when the
    // comparison is skipped.
    abreCiapBem(Q_CiapBem, campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA"), db::convert::toDate(valorNota("DATA_ENTRADA")));
    bool confere = true;
    if (validaBaseCiap && campos::numero(*item, "GERAR_CIAP_BEM") == 1) {
        const QString recusa =
            recusaParcelasCiap(Q_CiapBem, campos::numero(*item, "NUMERO_PARCELA_CIAP_BEM"), campos::numero(*item, "VALOR_BASE_CIAP_BEM"));
        // An empty text means the instalments were accepted; otherwise the text is the message to
        // show.
        if (!recusa.isEmpty()) {
            ui::dialogs().information(recusa);
            confere = false;
        }
    }
    // Runs whether the comparison passed, failed or was skipped, so clearing the flag spares one
    // check only. The early return above leaves the flag as it was.
    validaBaseCiap = true;
    return confere;
}

// The item's assets to the cost objects of its location rows, when the location split is shown;
// a sum of the rows other than the purchase quantity is asked about first.
bool TF_Nota_Entrada_Detalhe_Item_Novo::distribuiBensLocalizacao()
{
    // False comes back only when the user declines to go on; an item without asset control or with
    // the cost object tab hidden counts as settled.
    db::Query* item = MainTable;
    if (!item || controle_patrimonial != 1 || !PageControl3 || !abaVisivel(PageControl3, "tsObjetoCusto"))
        return true;
    const QVariant chave = campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
    // Reopened first so that the sum is taken from the stored rows of this item.
    reabre(Q_Localizacao_Bem, "SEQUENCIAL_ITEM_ENTRADA", chave);
    double soma = 0;
    for (int r = 0; r < Q_Localizacao_Bem.recordCount(); ++r)
        Q_Localizacao_Bem.readRow(r, [&] { soma += campos::numero(Q_Localizacao_Bem, "QUANTIDADE"); });
    // Set before the question, so it holds the new sum even if the user answers no.
    qtde_objeto = soma;
    // With a purchase quantity of 10 and rows of 4 and 5, soma is 9 and the user is asked. No rows
    // at all gives 0 and also asks, while a null quantity skips the question.
    if (!campos::nulo(*item, "QUANTIDADE_CONVERSAO") && soma != campos::numero(*item, "QUANTIDADE_CONVERSAO")
        && ui::dialogs().confirm(QStringLiteral("A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser "
                                                "igual a quantidade Compra do Item da Nota! Deseja continuar?"),
                                 {ui::Button::Yes, ui::Button::No})
               != ui::Button::Yes)
        return false;
    // The distribution works in the database, so Q_Bens has to be reopened afterwards to show it.
    distribuiBensObjetoCusto(baseBensItem(), campos::numero(*item, "SEQUENCIAL_ITEM_ENTRADA"));
    reabre(Q_Bens, "SEQUENCIAL_ITEM_ENTRADA", chave);
    return true;
}
// The item's fixed assets when the category controls them and makes new ones ("A" or "T"): the
// package's assets renewed from the row, coded under the asset table's lock from CODIGO_BEM_INICIAL
// (the next free code when another item's asset holds it, written back into the row).
bool TF_Nota_Entrada_Detalhe_Item_Novo::GerarBem()
{
    // Every normal path returns true; a failure while making the assets leaves as an exception
    // instead.
    db::Query* item = MainTable;
    const bool operacaoNova = vOperacaoControlePatrimonial == QLatin1String("A") || vOperacaoControlePatrimonial == QLatin1String("T");
    if (!item || controle_patrimonial != 1 || !operacaoNova)
        return true;
    // A field the row lacks counts as empty, and so does one holding only spaces.
    const auto vazio = [item](const char* campo) {
        const db::Field* f = item->findField(QString::fromLatin1(campo));
        return !f || f->asString().trimmed().isEmpty();
    };
    // Making assets takes at least one sign of intent: a description, category, brand or model, or
    // the CIAP tick. With all four blank and GERAR_CIAP_BEM other than 1, nothing is made.
    if (vazio("DESCRICAO_BEM") && vazio("ID_CATEGORIA_BEM") && vazio("ID_MARCA_BEM") && vazio("ID_MODELO_BEM")
        && campos::numero(*item, "GERAR_CIAP_BEM") != 1)
        return true;
    // the registration list follows the assets, also when their making fails
    const db::ScopeExit reabrePlacas{[this, item] {
        // This may run while another exception is unwinding, and a second one escaping here would
        // end the program. Swallowing it keeps the original error on its way to the caller.
        try {
            reabre(Q_SeriePlaca_, "SEQUENCIAL_ITEM_ENTRADA", campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA"));
        } catch (...) {
        }
    }};
    const double codigo = geraBensItemNovo(baseBensItem(), *item);
    // The code returned may differ from the one typed, so the row must take it. It is written only
    // while the row is being edited.
    if (db::Field* f = item->findField(QStringLiteral("CODIGO_BEM_INICIAL")); f && item->editing())
        f->setValue(codigo);
    return true;
}

// The asset of the item's initial code (of the invoice's company) takes the row's asset data;
// the item's other assets keep theirs.
void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaDadosBemPatrimonio()
{
    db::Query* item = MainTable;
    if (!item)
        return;
    db::Query q(baseBensItem());
    // Apart from ID_BEM, the placeholders bear the names of the item's fields, which lets the loop
    // below bind them by name. A column added here needs its field in that list too.
    q.sql() << "UPDATE kavro_fis.bem SET descricao = :DESCRICAO_BEM, complemento = :COMPLEMENTO_BEM, id_categoria = :ID_CATEGORIA_BEM,"
            << " id_marca_bem = :ID_MARCA_BEM, id_modelo_bem = :ID_MODELO_BEM, valor_aquisicao = :VALOR_UNITARIO_ITEM,"
            << " valor_base_depreciacao = :VALOR_BASE_DEPRECIACAO_BEM, valor_depreciacao_acumulada = :VALOR_DEPRECIACAO_ACUMULADA,"
            << " vida_util = :VIDA_UTIL_BEM, taxa_depreciacao = :TAXA_DEPRECIACAO_BEM, codigo_objeto_custo = :CODIGO_OBJETO_CUSTO_BEM,"
            << " id_local = :ID_LOCAL_BEM, responsavel = :RESPONSAVEL_BEM, observacao_local = :OBSERVACAO_LOCAL_BEM,"
            << " valor_base_ciap = :VALOR_BASE_CIAP_BEM, credita_pis = :CREDITA_PIS, aliquota_pis = :ALIQUOTA_PIS,"
            << " credita_cofins = :CREDITA_COFINS, aliquota_cofins = :ALIQUOTA_COFINS,"
            << " numero_parcela_ciap = :NUMERO_PARCELA_CIAP_BEM, valor_original_ciap = :VALOR_ORIGINAL_CIAP_BEM"
            << " WHERE id_bem = :ID_BEM";
    for (const char* campo :
         {"DESCRICAO_BEM", "COMPLEMENTO_BEM", "ID_CATEGORIA_BEM", "ID_MARCA_BEM", "ID_MODELO_BEM", "VALOR_UNITARIO_ITEM",
          "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA", "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM",
          "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM", "RESPONSAVEL_BEM", "OBSERVACAO_LOCAL_BEM", "VALOR_BASE_CIAP_BEM",
          "CREDITA_PIS", "ALIQUOTA_PIS", "CREDITA_COFINS", "ALIQUOTA_COFINS", "NUMERO_PARCELA_CIAP_BEM",
          "VALOR_ORIGINAL_CIAP_BEM"}) {
        const db::Field* f = item->findField(QString::fromLatin1(campo));
        // A field missing from the row is bound as null, so its column is cleared rather than
        // kept.
        q.paramByName(QString::fromLatin1(campo)).setValue(f ? f->value() : QVariant());
    }
    // The invoice's company stands in only when the row has no CODIGO_EMPRESA field at all; a
    // field that exists is used whatever it holds.
    const db::Field* empresa = item->findField(QStringLiteral("CODIGO_EMPRESA"));
    // 0 when the company has no asset of the initial code: nothing is updated
    q.paramByName(QStringLiteral("ID_BEM"))
        .setAsFloat(buscaIdBem(baseBensItem(), empresa ? empresa->asFloat() : db::convert::toFloat(valorNota("CODIGO_EMPRESA")),
                               campos::numero(*item, "CODIGO_BEM_INICIAL")));
    q.execSql();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::excluirCiapItem(double sequencialItemEntrada)
{
    // The COMMIT makes the deletion final at once, together with other pending work in the same
    // database session, so a caller cannot roll it back. An item without instalments deletes no
    // rows and raises no error.
    executaBlocoBensItem({"BEGIN", " DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA;",
                  " COMMIT;", "END;"},
                 {{"SEQUENCIAL_ITEM_ENTRADA", sequencialItemEntrada}});
}

void TF_Nota_Entrada_Detalhe_Item_Novo::gravaItemPatrimonio()
{
    db::Query* item = MainTable;
    if (!item)
        return;
    // Tested before the save, and Abort also stops the caller: bGerarParcelasClick never reaches
    // its instalment block when the base is refused.
    const QString recusa = recusaBaseCiapItem(campos::numero(*item, "VALOR_BASE_CIAP_BEM"), campos::numero(*item, "VALOR_UNITARIO_ITEM"));
    if (!recusa.isEmpty()) {
        ui::dialogs().error(recusa);
        throw Abort();
    }
    preGravaItem(true, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit34Enter(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    // Only an empty code gets a proposal, so one already typed survives re-entering the field. The
    // proposal is not final, since GerarBem can still replace it.
    if (item && item->editing() && campos::nulo(*item, "CODIGO_BEM_INICIAL"))
        campos::grava(*item, "CODIGO_BEM_INICIAL", propostaCodigoBem(baseBensItem()));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit34Exit(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item || campos::nulo(*item, "CODIGO_BEM_INICIAL"))
        return;
    const db::Field* empresa = item->findField(QStringLiteral("CODIGO_EMPRESA"));
    if (codigoBemUsadoNaEmpresa(baseBensItem(), campos::numero(*item, "CODIGO_BEM_INICIAL"), campos::numero(*item, "SEQUENCIAL_ITEM_ENTRADA"),
                                empresa ? empresa->asFloat() : db::convert::toFloat(valorNota("CODIGO_EMPRESA")))) {
        ui::dialogs().information(QStringLiteral("O Código do Bem informado já existe! Por favor verifique"));
        // The focus goes back before Abort is thrown, as nothing after the throw would run.
        if (QWidget* w = controle(QStringLiteral("DBEditCodigoBemInicial")))
            w->setFocus();
        throw Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit22Exit(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item || !item->editing())
        return;
    // Must come before the tab is shown or hidden, because it works on the row whose
    // CALCULAR_DEPRECIACAO is read next. True locks the useful life and rate fields; false opens
    // them.
    const bool daCategoria = aplicaCategoriaBem(baseBensItem(), *item);
    mostraAba(pcPatrimonio, "tsDepreciacao", campos::numero(*item, "CALCULAR_DEPRECIACAO") == 1);
    const EstadoCampo e = daCategoria ? EstadoCampo::Bloqueado : EstadoCampo::Aberto;
    aplicaEstados({{QStringLiteral("DBEditVidaUtil"), e}, {QStringLiteral("DBEditTaxaDepreciacao"), e}});
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit31Exit(QObject* /*Sender*/)
{
    if (MainTable && MainTable->editing())
        aplicaTaxaDepreciacaoBem(*MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit29Exit(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item || campos::nulo(*item, "CODIGO_BEM"))
        return;
    reabre(Q_Bem_, "CODIGO_BEM", campos::valor(*item, "CODIGO_BEM"));
    // A code that finds no asset leaves the row as it is.
    if (!Q_Bem_.isEmpty() && item->editing())
        copiaBemExistente(Q_Bem_, *item);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit35Exit(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    if (!item)
        return;
    // Emptying the code also clears the description and id that came with it, so the row does not
    // keep pointing to the former asset.
    if (campos::nulo(*item, "CODIGO_AGREGADO")) {
        if (item->editing()) {
            campos::grava(*item, "DESC_AGREGADO", QVariant());
            campos::grava(*item, "ID_AGREGADO", QVariant());
        }
        return;
    }
    // Q_Bem_ is shared with DBEdit29Exit, so its contents last only until either handler reopens
    // it.
    reabre(Q_Bem_, "CODIGO_BEM", campos::valor(*item, "CODIGO_AGREGADO"));
    if (!Q_Bem_.isEmpty() && item->editing()) {
        campos::grava(*item, "DESC_AGREGADO", campos::valor(Q_Bem_, "DESCRICAO"));
        campos::grava(*item, "ID_AGREGADO", campos::valor(Q_Bem_, "ID_BEM"));
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::bGerarParcelasClick(QObject* /*Sender*/)
{
    db::Query* item = MainTable;
    const bool operacaoNova = vOperacaoControlePatrimonial == QLatin1String("A") || vOperacaoControlePatrimonial == QLatin1String("T");
    if (!item || controle_patrimonial != 1 || !operacaoNova)
        return;
    const double parcelas = campos::numero(*item, "NUMERO_PARCELA_CIAP_BEM");
    // Zero is refused along with null because the count is the divisor further down.
    if (campos::nulo(*item, "NUMERO_PARCELA_CIAP_BEM") || parcelas == 0) {
        ui::dialogs().error(QStringLiteral("O número de parcelas do CIAP deve ser informado. Por favor verifique!"));
        throw Abort();
    }
    const double base = campos::numero(*item, "VALOR_BASE_CIAP_BEM");
    if (!(base > 0)) {
        ui::dialogs().error(QStringLiteral("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!"));
        throw Abort();
    }
    // The row is checked and saved before the block runs; a refused base throws here and no
    // instalments are generated.
    gravaItemPatrimonio();
    // Worked out only when no value is set: a base of 4800 over 48 instalments gives 100. A value
    // other than zero is passed on as it stands.
    if (valorParcelaCiap == 0)
        valorParcelaCiap = base / parcelas;
    db::Query bloco(baseBensItem());
    bloco.sql() << "BEGIN /*PRG #1757*/"
                << " KAVRO_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA(:SEQUENCIAL_ITEM_ENTRADA, :NUMERO_PARCELAS,"
                   " :VALOR_CREDITO, :VALOR_PARCELA);"
                << "END;";
    bloco.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(campos::numero(*item, "SEQUENCIAL_ITEM_ENTRADA"));
    bloco.paramByName(QStringLiteral("NUMERO_PARCELAS")).setAsFloat(parcelas);
    bloco.paramByName(QStringLiteral("VALOR_CREDITO")).setAsFloat(base);
    bloco.paramByName(QStringLiteral("VALOR_PARCELA")).setAsFloat(valorParcelaCiap);
    bloco.execSql();
    gravaItemPatrimonio();
    // The block writes straight to the database, so the list is reopened to show the new
    // instalments.
    abreCiapBem(Q_CiapBem, campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA"), db::convert::toDate(valorNota("DATA_ENTRADA")));
}

// The registration rows: only their series and plate change, each change stored at once.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosBens()
{
    montaAbaPatrimonio();
    ligaEventosPatrimonio();
    // Throwing Abort before the operation cancels it, so rows can be neither added nor removed
    // here.
    Q_SeriePlaca_.beforeInsert = [](db::Query&) { throw Abort(); };
    Q_SeriePlaca_.beforeDelete = [](db::Query&) { throw Abort(); };
    Q_SeriePlaca_.beforePost = [this](db::Query& q) {
        // Ties the row to the current item just before it is stored.
        if (MainTable)
            campos::grava(q, "SEQUENCIAL_ITEM_ENTRADA", campos::valor(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
    };
    Q_SeriePlaca_.afterPost = [](db::Query& q) {
        // The pending change is sent first and only then marked as done; the reverse order would
        // discard it unsent.
        q.applyUpdates();
        q.commitUpdates();
    };
}

} // namespace kavro::inbound
