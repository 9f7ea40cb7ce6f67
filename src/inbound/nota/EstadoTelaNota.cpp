/*
 * Turns the state of an invoice into ordered lists of screen actions (enable, read-only, click
 * handler, caption) addressed to controls by name, without touching a widget. A control may appear
 * several times in a list, and the later entry is the one meant to hold: broad panel settings come
 * first and the exceptions follow, so the order of the statements is part of the rules. The small
 * button functions are reused by the larger ones, which filter or reduce their lists. A few plain
 * predicates and one category query supply further conditions.
 */
#include "inbound/nota/EstadoTelaNota.h"

#include "inbound/nota/ExibicaoNotaDetalhe.h"

#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

using Tipo = AcaoTela::Tipo;

// Builder for such a list: each call appends one action and returns the builder, so calls can be
// chained and keep their order. Nothing is merged or removed here, so repeated names stay in the
// list.
class ListaAcoesTela {
public:
    ListaAcoesTela& controles(const QString& nome, bool v) { return add(Tipo::HabilitaControles, nome, v); }
    ListaAcoesTela& habilita(const QString& nome, bool v) { return add(Tipo::Habilita, nome, v); }
    ListaAcoesTela& somenteLeitura(const QString& nome, bool v) { return add(Tipo::SomenteLeitura, nome, v); }
    ListaAcoesTela& clique(const QString& nome, bool v) { return add(Tipo::AcaoClique, nome, v); }
    ListaAcoesTela& legenda(const QString& nome, const QString& texto)
    {
        // A caption carries its text and leaves the flag at false; the other actions carry the
        // flag and leave the text empty.
        acoes.push_back({Tipo::Legenda, nome, false, texto});
        return *this;
    }
    ListaAcoesTela& junta(const AcoesTela& outras)
    {
        acoes.insert(acoes.end(), outras.begin(), outras.end());
        return *this;
    }
    AcoesTela acoes;

private:
    ListaAcoesTela& add(Tipo tipo, const QString& nome, bool v)
    {
        acoes.push_back({tipo, nome, v, {}});
        return *this;
    }
};

// Compares the whole text and its letter case, so an empty situation matches none of the letters.
bool situacaoUma(const QString& situacao, std::initializer_list<const char*> letras)
{
    for (const char* l : letras)
        if (situacao == QLatin1String(l))
            return true;
    return false;
}

} // namespace

// Situations outside these four, such as "A", "D" and "V", leave the invoice unlocked.
bool situacaoBloqueiaNota(const QString& situacao)
{
    return situacaoUma(situacao, {"F", "C", "R", "O"});
}

// Both reopen controls are switched off whatever the situation. For "V" the two settle controls
// are on and the protocol ones off; for "F" it is the reverse, and b_conferir_nota is on in both.
// Callers look up or skip entries by these control names, so a rename here must reach them too.
AcoesTela botoesSituacaoNota(const QString& situacao)
{
    const bool advertencias = situacao == QLatin1String("V");
    const bool fechada = situacao == QLatin1String("F");
    ListaAcoesTela l;
    l.habilita(QStringLiteral("b_baixar"), advertencias)
        .habilita(QStringLiteral("b_reabrir"), false)
        .habilita(QStringLiteral("BaixarDivergncias1"), advertencias)
        .habilita(QStringLiteral("ReabrirDivergncias1"), false)
        .habilita(QStringLiteral("b_conferir_nota"), !situacaoUma(situacao, {"C", "R"}))
        .habilita(QStringLiteral("btnProtocolo"), fechada)
        .habilita(QStringLiteral("Protocolo1"), fechada);
    return l.acoes;
}

// Two independent flags decide: one for the six controls that add, change and delete titles, the
// other for the order group and the item buttons.
AcoesTela botoesOrigemNota(const QString& origem, int creditoIcmsAtivoPermanente)
{
    const exibicao::BotoesOrigem b = exibicao::botoesOrigem(origem, creditoIcmsAtivoPermanente);
    ListaAcoesTela l;
    for (const char* nome : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento", "Adiciona2", "Modifica2", "Exclui2"})
        l.habilita(QString::fromLatin1(nome), b.botoesTitulos);
    for (const char* nome : {"GroupBox1", "b_add_item", "b_exclui_item"})
        l.habilita(QString::fromLatin1(nome), b.ordensEItens);
    return l.acoes;
}

AcoesTela travasDaNotaTela(const QString& origem, bool notaNova)
{
    ListaAcoesTela l;
    l.habilita(QStringLiteral("b_reabrir"), false);
    // Once the invoice is stored, DBEdit28 and the category button are shut; for a new one they
    // get no action and stay as they are.
    if (!notaNova)
        l.habilita(QStringLiteral("DBEdit28"), false).habilita(QStringLiteral("b_categoria"), false);
    // Only origin "R" brings in the origin rules here; the 0 passed for the ICMS credit keeps that
    // credit from having a say.
    if (origem == QLatin1String("R"))
        for (const AcaoTela& a : botoesOrigemNota(origem, 0))
            l.acoes.push_back(a);
    return l.acoes;
}

// Starts with wide settings that follow status and then narrows them, so a rule moved above the
// panels it corrects would be undone by them. Several later rules look at the situation, the
// origin or the import instead of status, and can thus open or shut a control against it.
ResultadoAtivaDesativaTela ativaDesativaTela(const EntradaAtivaDesativaTela& e)
{
    const bool status = e.status;
    const QString& situacao = e.situacao;
    ListaAcoesTela l;

    // the close command reads as the state it leads to; an invoice awaiting analysis is closed from it
    const bool fechar = status || situacao == QLatin1String("O");
    // Example: status false with situation "O" shows the closing caption, while status false with
    // "F" shows the reopening one. The ampersand marks the shortcut letter of the button and is
    // left out of the second control's text.
    l.legenda(QStringLiteral("b_conferir_nota"), fechar ? QStringLiteral("&Fechar Nota") : QStringLiteral("&Reabrir Nota"))
        .legenda(QStringLiteral("FecharNota1"), fechar ? QStringLiteral("Fechar Nota") : QStringLiteral("Reabrir Nota"));

    // header, items, taxes, freight, distribution, titles, bottom panels
    l.controles(QStringLiteral("Panel1"), status)
        .controles(QStringLiteral("Panel7"), status)
        .controles(QStringLiteral("GroupBox2"), status)
        .controles(gradesNota::Itens, status)
        .habilita(QStringLiteral("cbCampoPesq"), status)
        .controles(QStringLiteral("Panel8"), status)
        .controles(gradesNota::Tributacao, status)
        .controles(QStringLiteral("Panel13"), status)
        .controles(gradesNota::OutraTributacao, status)
        .controles(QStringLiteral("Panel12"), status)
        .habilita(QStringLiteral("b_del_tributacao"), status)
        .habilita(QStringLiteral("Edit1"), status)
        .controles(gradesNota::Frete, status)
        .controles(QStringLiteral("panelFrete"), status)
        .controles(QStringLiteral("pnDistribuicaoFinanceiraTopo"), status)
        .controles(QStringLiteral("Panel16"), status)
        .controles(gradesNota::DistribuicaoCusto, status)
        .controles(gradesNota::TituloPagar, status)
        .controles(QStringLiteral("pgcTitulos"), status)
        .controles(QStringLiteral("Panel35"), status)
        .controles(QStringLiteral("Panel3"), status);

    // the titles of an invoice crediting ICMS on fixed assets are not typed
    if (status && e.creditoIcmsAtivoPermanente == 1)
        for (const char* nome : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento", "Adiciona2", "Modifica2", "Exclui2"})
            l.habilita(QString::fromLatin1(nome), false);

    // conference, equipment, invoices and the attachment buttons
    l.controles(QStringLiteral("TabSheetConferencia"), status)
        .controles(QStringLiteral("TabSheetEquipamento"), status)
        .controles(QStringLiteral("TabInvoice"), status)
        .controles(QStringLiteral("Panel26"), status);

    // related documents follow the category, not the lock
    if (situacao != QLatin1String("F"))
        l.controles(QStringLiteral("tsDocumentosRelacionados"), e.permitirDigitacaoManual == QLatin1String("1"));

    // the left header and the related-document buttons
    l.habilita(QStringLiteral("pnTopoEsquerdo"), status).controles(QStringLiteral("Panel22"), status);

    // rows of a locked invoice can still be opened
    if (!status)
        l.habilita(QStringLiteral("b_modifica_item"), true)
            .habilita(QStringLiteral("b_ModificaCusto"), true)
            .habilita(QStringLiteral("b_modifica_vencimento"), e.creditoIcmsAtivoPermanente == 0);

    // as the editor's show sets them (b_reabrir and the close button are not touched here)
    for (const AcaoTela& a : botoesSituacaoNota(situacao))
        if (a.controle != QLatin1String("b_reabrir") && a.controle != QLatin1String("b_conferir_nota"))
            l.acoes.push_back(a);

    // expense contract
    const bool abertaOuDivergente = situacaoUma(situacao, {"A", "D"});
    // These follow the situation alone: with "A" or "D" they are enabled even when status is
    // false, and with any other they are disabled even when it is true.
    for (const char* nome : {"edtContrato", "btnContrato", "edtParcela", "btnParcela", "edtDataVencimento"})
        l.habilita(QString::fromLatin1(nome), abertaOuDivergente);

    // taxes the system generated are neither changed nor deleted by hand
    if (e.origemOutraTributacao) {
        // With origin "A" both buttons end up disabled. With any other origin, changing is allowed
        // even on a locked invoice, while deleting also needs status true. Without an origin value
        // this block adds nothing and the earlier settings hold.
        const bool manual = *e.origemOutraTributacao != QLatin1String("A");
        l.habilita(QStringLiteral("b_modifica_tributacao"), manual).habilita(QStringLiteral("b_del_tributacao"), status && manual);
    }

    // a saved imported invoice keeps the document data of its XML
    bool grupoAnimais = e.grupoOrdensAnimaisHabilitado;
    // The restrictions need both conditions, imported and already stored; an imported invoice that
    // is still new follows the ordinary rule.
    if (e.importada != 1 || e.notaNova) {
        l.habilita(QStringLiteral("b_add_ordem"), abertaOuDivergente);
    } else {
        // Disabled without looking at status, so these panels stay shut on an open invoice as
        // well.
        for (const char* nome : {"panel_propriedade", "Panel25", "PnlTransporte", "PnlOBjCustoEmpenho", "PnlPeso",
                                 "pnlNotaEnergiaEletrica", "PnRecepcao", "PnlContaCorrente", "PnlQuantVol"})
            l.controles(QString::fromLatin1(nome), false);
        l.habilita(QStringLiteral("b_add_item"), false);
        // Only the first letter counts here, unlike the comparisons of the whole text elsewhere in
        // this function.
        const QString inicial = situacao.left(1);
        // DBEdit27 stays editable unless the invoice is locked; it needs both actions, since an
        // enabled edit can still be read-only.
        if (!situacaoUma(inicial, {"C", "F", "O", "R"}))
            l.habilita(QStringLiteral("DBEdit27"), true).somenteLeitura(QStringLiteral("DBEdit27"), false);
        l.habilita(QStringLiteral("b_add_ordem"), false);
        // Taking the click handler away is separate from disabling: the blocks at the end give it
        // back where the group is enabled. b_add_ordem can therefore regain its handler and still
        // be disabled.
        for (const char* nome : {"b_add_ordem", "b_exclui_ordem", "btnAdicionaOc", "btnExcluiOc"})
            l.clique(QString::fromLatin1(nome), false);
        l.habilita(QStringLiteral("groupOrdemCompraAnimais"), true);
        // The local flag must follow the group just enabled, because the lines below read it and
        // not the caller's value. For a stored imported invoice, btnAdicionaOc thus loses its
        // handler above, is enabled below and then gets the handler back.
        grupoAnimais = true;
    }

    // the animal-order buttons follow their group
    l.habilita(QStringLiteral("btnAdicionaOc"), grupoAnimais).habilita(QStringLiteral("btnExcluiOc"), grupoAnimais);

    // the order buttons act again while their group is enabled
    if (e.grupoOrdensHabilitado)
        l.clique(QStringLiteral("b_add_ordem"), true).clique(QStringLiteral("b_exclui_ordem"), true);
    // When the group is disabled no action is added, so the handlers keep whatever state they had.
    if (grupoAnimais)
        l.clique(QStringLiteral("btnAdicionaOc"), true).clique(QStringLiteral("btnExcluiOc"), true);

    // the financial rule of a return
    return {std::move(l.acoes), e.regraFinanceiraVisivel};
}

// Gives the stored setting as text. A null or blank category is answered without a query, and an
// unknown one the same way, with an empty string; as that is not "1", ativaDesativaTela then keeps
// the related documents disabled.
QString permitirDigitacaoManualCategoria(const db::Database& db, const QVariant& categoria)
{
    if (categoria.isNull() || categoria.toString().trimmed().isEmpty())
        return {};
    db::Query q(db);
    q.sql() << "SELECT PERMITIR_DIGITACAO_MANUAL FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :categoria";
    // Text that is not a number converts to 0 here, so the search then runs for category 0.
    q.paramByName("categoria").setAsFloat(categoria.toDouble());
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// A single item or title is enough to lock the header. An invoice with neither has its fields
// enabled and made writable again.
AcoesTela habilitaDesabilitaCampos(bool temItens, bool temTitulos, bool categoriaHabilitada)
{
    ListaAcoesTela l;
    const bool bloqueia = temItens || temTitulos;
    for (const char* nome : {"DBEdit4", "DBEdit25", "DBEdit30", "DBEdit1", "DBEdtCNPJPessoa", "DBEdit31", "DBEdit2", "DBEdit3"}) {
        const QString controle = QString::fromLatin1(nome);
        if (bloqueia) {
            // Locking only disables these edits; their read-only state is left alone and is reset
            // when they are unlocked.
            l.habilita(controle, false);
        } else {
            // DBEdit4 has a condition of its own: with no items or titles it still stays disabled
            // while categoriaHabilitada is false, although its read-only state is lifted.
            const bool numero = controle == QLatin1String("DBEdit4");
            l.habilita(controle, numero ? categoriaHabilitada : true).somenteLeitura(controle, false);
        }
    }
    // The two date edits get both settings in both directions, so locking also makes them
    // read-only.
    for (const char* nome : {"DBDateEdit1", "dbDataEmissao"})
        l.habilita(QString::fromLatin1(nome), !bloqueia).somenteLeitura(QString::fromLatin1(nome), bloqueia);
    return l.acoes;
}

// Only titles lock the entry date here, whereas habilitaDesabilitaCampos also counts items. With
// items but no titles the two disagree, and the list applied last decides for DBDateEdit1.
AcoesTela dataEntradaNotaNova(bool temTitulos)
{
    ListaAcoesTela l;
    l.habilita(QStringLiteral("DBDateEdit1"), !temTitulos).somenteLeitura(QStringLiteral("DBDateEdit1"), temTitulos);
    return l.acoes;
}

// The tabs and groups come from the caller, by name, and follow status; their actions are added
// after those of the fixed controls.
AcoesTela habilitaTelaAnalise(bool status, const QString& situacao, const QStringList& abas, const QStringList& grupos)
{
    ListaAcoesTela l;
    l.habilita(QStringLiteral("pnTopoEsquerdo"), status).habilita(QStringLiteral("B_Grava"), status);
    // Reduces the situation's actions to one state per control name. The lookups with at() below
    // need b_conferir_nota and btnProtocolo to be among them.
    const auto situacaoBotoes = estadoFinalTela(botoesSituacaoNota(situacao));
    // Both status and the situation must allow the button: with status true, "C" leaves both
    // disabled and "F" enables both. Where the situation sets no enabled state, status alone
    // decides.
    for (const char* nome : {"b_conferir_nota", "btnProtocolo"})
        l.habilita(QString::fromLatin1(nome), status && situacaoBotoes.at(QString::fromLatin1(nome)).habilitado.value_or(true));
    // Tabs in this list get no action at all, so they keep their present state even when status is
    // false.
    static const QStringList abertasNaAnalise{QStringLiteral("TabSheetConferencia"), QStringLiteral("tbsDivergenciaCompra"),
                                              QStringLiteral("TabSheetItens")};
    for (const QString& aba : abas)
        if (!abertasNaAnalise.contains(aba))
            l.habilita(aba, status);
    for (const QString& grupo : grupos)
        l.habilita(grupo, status);
    // Added last and without regard to status, so that no setting of a group above has the final
    // word on this button.
    l.habilita(QStringLiteral("b_EnviarAnalise"), true);
    return l.acoes;
}

// The lower page control is needed as soon as one of its three parts is visible, and hidden only
// when none is.
bool exibePageControlInferior(bool transporteVisivel, bool contabilVisivel, bool energiaVisivel)
{
    return transporteVisivel || contabilVisivel || energiaVisivel;
}

// The limit is inclusive: with a system date of 1 March, an entry on 1 March shows the group and
// one on 28 February of that year does not. Both dates are checked first because Qt orders an
// invalid date before valid ones, so a missing system date would otherwise pass the comparison.
bool grupoCustoVisivelNotaExistente(const QDate& dataSistemaCusto, const QDate& dataEntrada)
{
    return dataSistemaCusto.isValid() && dataEntrada.isValid() && dataSistemaCusto <= dataEntrada;
}

} // namespace kavro::inbound
