// The item's tax engine as the editor runs it (the states it answers applied by name), the ICMS tab's
// exits, the highlighted ICMS follow-up and the seven release boxes.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/ObservacaoLivrosItem.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <utility>

namespace kavro::inbound {
namespace {

db::Database baseImpostosItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// The release boxes, their fields and the value edit each guards.
struct CaixaLiberaItem {
    const char* caixa;
    const char* campo;
};
// Serves both the handler, which finds the field to write, and the wiring, which connects each box
// found. A new row here gets its click and its field, but what the box does needs a branch in
// chkLiberadoICMSClick.
const CaixaLiberaItem kCaixasLiberaItem[] = {
    {"chkLiberadaBaseICMS", "TRIBUTACAO_ALTERADA_MANUAL"}, {"chkLiberadoICMS", "LIBERADO_VALOR_ICMS_NFE1"},
    {"chkLiberadaValorDesoneracao", "LIBERA_VALOR_DESONERACAO1"}, {"chkLiberadoIPI", "LIBERADO_VALOR_IPI_NFE1"},
    {"chkLiberadoPIS", "LIBERADO_VALOR_PIS_NFE1"}, {"chkLiberadoCOFINS", "LIBERADO_VALOR_COFINS_NFE1"},
    {"chkLiberadoISS", "LIBERADO_VALOR_ISS1"}};

// Exact match on the object name; a box outside the table gives null, and the caller then writes
// no field.
const char* campoLiberaItem(const QString& caixa)
{
    for (const CaixaLiberaItem& c : kCaixasLiberaItem)
        if (caixa == QLatin1String(c.caixa))
            return c.campo;
    return nullptr;
}

// Sets a box from code: no click, and its own field follows so that a refresh of the row keeps it.
void marcaCaixaItem(QCheckBox* caixa, bool marcada, db::Query* item)
{
    if (!caixa)
        return;
    {
        // The block lasts only for this scope: handlers connected to the box do not see the
        // change, so a caller that needs their effect calls them itself.
        const QSignalBlocker bloqueio(caixa);
        caixa->setChecked(marcada);
    }
    auto* dados = qobject_cast<framework::TDBCheckBox*>(caixa);
    // Only a data-bound box whose field exists in the row is written. That write puts the row in
    // edit, even when the box already had the wanted state.
    if (dados && item && !dados->dataField().isEmpty()) {
        const QByteArray campo = dados->dataField().toLatin1();
        if (item->findField(dados->dataField())) {
            campos::edita(*item);
            campos::grava(*item, campo.constData(), marcada ? 1 : 0);
        }
    }
}

} // namespace

// ---- the engine ----

ContextoImpostosItem TF_Nota_Entrada_Detalhe_Item_Novo::contextoImpostos()
{
    // Gives the engine the row, the invoice and callbacks into the form. The callbacks hold this
    // form's pointer, so the context is for immediate use only.
    ContextoImpostosItem c;
    c.item = MainTable;
    c.nota = nota();
    const auto& habilitado = contextoEditorNota().descontoNotaHabilitado;
    // Without the callback the invoice discount counts as enabled.
    c.descontoNotaHabilitado = habilitado ? habilitado() : true;
    c.Valor_Unitario = [this] { Valor_Unitario(this); };
    c.configuraDifal = [this](const QString& tipoNatureza) { configuraGrupoDifal(tipoNatureza); };
    c.configuraSubstituicao = [this](int substituicao) { configuraSubstituicao(substituicao); };
    c.recalculaDifalItem = [this] { recalculaDifalItem(); };
    c.calculaIcmsMonofasico = [this] { calculaIcmsMonofasico(); };
    return c;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                                                          const QString& situacao_pis_cofins, bool pergunta, bool atualiza_base,
                                                          bool atualiza_valor_imposto, bool atualiza_base_ipi, bool atualiza_valor_ipi,
                                                          bool atualiza_base_pis_cofins, bool atualiza_base_iss, bool atualiza_valor_pis,
                                                          bool atualiza_valor_cofins, bool atualiza_valor_iss,
                                                          bool atualiza_valor_desoneracao)
{
    // The flags are filled by position and are all bool, so this order must match the members of
    // FlagsVerificaSituacao. Two swapped names would still compile and recompute the wrong tax.
    verificaSituacao(situacao_icms, situacao_ipi, situacao_pis_cofins,
                     {pergunta, atualiza_base, atualiza_valor_imposto, atualiza_base_ipi, atualiza_valor_ipi, atualiza_base_pis_cofins,
                      atualiza_base_iss, atualiza_valor_pis, atualiza_valor_cofins, atualiza_valor_iss, atualiza_valor_desoneracao});
}

// Runs the engine with the situations already in the row. PIS and COFINS share one situation, read
// from the PIS field.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaSituacao(const FlagsVerificaSituacao& flags)
{
    if (!MainTable)
        return;
    verificaSituacao(campos::texto(*MainTable, "CODIGO_SITUACAO_TRIBUTARIA"), campos::texto(*MainTable, "SITUACAO_TRIBUTARIA_IPI"),
                     campos::texto(*MainTable, "SITUACAO_TRIBUTARIA_PIS"), flags);
}

// The other overloads end here. The engine works on a copy of the form's tax state, the results
// come back into the members, and then the edits and credit boxes follow. Calls can nest, because
// the engine's callbacks reach the form again.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaSituacao(const QString& situacao_icms, const QString& situacao_ipi,
                                                         const QString& situacao_pis_cofins, const FlagsVerificaSituacao& flags)
{
    if (!MainTable)
        return;
    // a change of the ICMS value while the engine runs raises its change event once, at the end
    const auto executa = [&] {
        // Eleven members go in and seven come back. The run switch, the automatic flag and the two
        // category credit flags are input only. V_Codigo_TipoTributacao is not
        // V_CodigoTipoTributacao, which DBEdit20Exit reads from the situation table.
        EstadoImpostosItem e;
        e.executaVerificaSituacao = executaVerificaSituacao;
        e.vImpostoEntradaAutomatico = vImpostoEntradaAutomatico;
        e.V_Categoria_CreditaICMS = V_Categoria_CreditaICMS;
        e.V_Categoria_CreditaIPI = V_Categoria_CreditaIPI;
        e.V_Codigo_TipoTributacao = V_Codigo_TipoTributacao;
        e.V_Diferimento = V_Diferimento;
        e.V_CodigoTipoReducao = V_CodigoTipoReducao;
        e.V_CodigoSituacaoTributaria = V_CodigoSituacaoTributaria;
        e.V_TributacaoMonofasica = V_TributacaoMonofasica;
        e.V_Valor_ICMS = V_Valor_ICMS;
        e.V_Valor_Desonerado = V_Valor_Desonerado;
        // The database source is the fallback; when fonteImpostos is set, the engine reads from
        // that instead.
        FonteImpostosItemBanco banco(baseImpostosItem());
        ImpostosItemEntrada motor(fonteImpostos ? *fonteImpostos : banco, e, pares);
        const ResultadoVerificaSituacao r = motor.verifica_situacao(contextoImpostos(), situacao_icms, situacao_ipi, situacao_pis_cofins, flags);
        // Skipped if the engine throws, so the members keep their earlier state. Whatever a
        // callback wrote to these seven during the run is overwritten here.
        V_Codigo_TipoTributacao = e.V_Codigo_TipoTributacao;
        V_Diferimento = e.V_Diferimento;
        V_CodigoTipoReducao = e.V_CodigoTipoReducao;
        V_CodigoSituacaoTributaria = e.V_CodigoSituacaoTributaria;
        V_TributacaoMonofasica = e.V_TributacaoMonofasica;
        V_Valor_ICMS = e.V_Valor_ICMS;
        V_Valor_Desonerado = e.V_Valor_Desonerado;
        // A run the engine declined still returns its state above, but touches no edit or box and
        // is not counted.
        if (!r.executou)
            return;
        ++verificacoesSituacao;
        aplicaEstados(r.estados);
        // No answer about credits leaves the boxes as they are, which differs from an answer that
        // unticks them.
        if (r.creditos) {
            const std::pair<const char*, bool> caixas[] = {{"cbIcms", r.creditos->icms}, {"CBICMSST", r.creditos->icmsSt},
                                                           {"cbIpi", r.creditos->ipi}, {"cbPis", r.creditos->pis},
                                                           {"cbCofins", r.creditos->cofins}};
            for (const auto& [nome, marcada] : caixas)
                marcaCaixaItem(qobject_cast<QCheckBox*>(controle(QString::fromLatin1(nome))), marcada, MainTable);
        }
    };
    // Counts nested runs. An outer run at 1 whose callback starts another reaches 2; when the
    // inner one ends at 1 the pending change waits, and only the return to 0 raises it.
    ++profundidadeVerificacao;
    try {
        executa();
    } catch (...) {
        // The outermost failure drops the pending change, so it cannot fire at the end of some
        // later, unrelated run.
        if (--profundidadeVerificacao == 0)
            valorIcmsAlteradoNaVerificacao = false;
        throw;
    }
    // The flag is cleared before the call because DBEdit44Change can start the engine again. In a
    // nested run the first test fails and the flag stays set for the outer one.
    if (--profundidadeVerificacao == 0 && std::exchange(valorIcmsAlteradoNaVerificacao, false))
        DBEdit44Change();
}

// Asks the database source directly, even when fonteImpostos is set.
bool TF_Nota_Entrada_Detalhe_Item_Novo::BuscaBaseICMS()
{
    FonteImpostosItemBanco banco(baseImpostosItem());
    return banco.BuscaBaseICMS(db::convert::toFloat(valorItem("SEQUENCIAL_NOTA_ENTRADA")));
}

int TF_Nota_Entrada_Detalhe_Item_Novo::liminarExcluiIcmsBasePis(double codigo_fornecedor)
{
    FonteImpostosItemBanco banco(baseImpostosItem());
    // The cast gives both branches the interface type, so either source can answer. Callers
    // compare the result with 1.
    return (fonteImpostos ? static_cast<IFonteImpostosItem&>(*fonteImpostos) : banco).liminarExcluiIcmsBasePis(codigo_fornecedor);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::deduzIcmsBasePisCofins(double valor_mercadoria, double despesas, double desconto, double frete)
{
    // A blank state is enough for this one step: the form's members neither feed it nor receive
    // anything back. The engine reaches the row through the context.
    EstadoImpostosItem e;
    FonteImpostosItemBanco banco(baseImpostosItem());
    ImpostosItemEntrada(fonteImpostos ? *fonteImpostos : banco, e, pares)
        .deduzIcmsBasePisCofins(contextoImpostos(), valor_mercadoria, despesas, desconto, frete);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::marcaCreditosSituacao(int tipo_icms, int substituicao, int incide_custo_medio,
                                                              int tipo_pis_cofins, int tipo_ipi)
{
    // Only the three flags copied below are passed in; the rest of the state keeps its defaults
    // and is thrown away afterwards.
    EstadoImpostosItem e;
    e.vImpostoEntradaAutomatico = vImpostoEntradaAutomatico;
    e.V_Categoria_CreditaICMS = V_Categoria_CreditaICMS;
    e.V_Categoria_CreditaIPI = V_Categoria_CreditaIPI;
    FonteImpostosItemBanco banco(baseImpostosItem());
    const auto c = ImpostosItemEntrada(fonteImpostos ? *fonteImpostos : banco, e, pares)
                       .marcaCreditosSituacao(contextoImpostos(), tipo_icms, substituicao, incide_custo_medio, tipo_pis_cofins, tipo_ipi);
    // With no answer the credit boxes and their fields stay untouched.
    if (!c)
        return;
    const std::pair<const char*, bool> caixas[] = {
        {"cbIcms", c->icms}, {"CBICMSST", c->icmsSt}, {"cbIpi", c->ipi}, {"cbPis", c->pis}, {"cbCofins", c->cofins}};
    for (const auto& [nome, marcada] : caixas)
        marcaCaixaItem(qobject_cast<QCheckBox*>(controle(QString::fromLatin1(nome))), marcada, MainTable);
}

// ---- the highlighted ICMS ----

// Every change of the value's text, by the user or by code (the engine's writes included).
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Change()
{
    if (emAtualizaIcmsDestacado)
        return;   // the follow-up's own run ends the chain
    // The engine may write the value several times in one run. Only the fact is noted here, and
    // verificaSituacao raises the event once when the outermost run ends.
    if (profundidadeVerificacao > 0) {
        valorIcmsAlteradoNaVerificacao = true;
        return;
    }
    atualizaIcmsDestacado();
}

// Copies the ICMS value to the highlighted one where that applies, then runs the engine again for
// PIS and COFINS, which may depend on it. It is reached from the value's change event and from
// DBEdit44Exit.
void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaIcmsDestacado()
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // The invoice's item dataset decides whether there is an edit in progress; the form's own
    // table is asked only when that one is absent.
    if (!MainTable || !(itens ? itens->editing() : MainTable->editing()) || emAtualizaIcmsDestacado)
        return;
    // Engine writes below change the value's text again, and this flag ends that loop. The
    // rollback restores it even when the engine throws.
    const QScopedValueRollback<bool> emCurso(emAtualizaIcmsDestacado, true);
    // Only taxation type 1 outside the single-phase regime copies the value: an ICMS of 180 gives
    // a highlighted 180. With any other type the highlighted value stays as it was.
    if (V_CodigoTipoTributacao == 1 && !V_TributacaoMonofasica)
        campos::grava(*MainTable, "VALOR_ICMS_DESTACADO_NFE", valorItem("VALOR_ICMS_NFE"));
    FlagsVerificaSituacao f;
    // The PIS and COFINS base is recomputed only for a supplier whose answer is 1. The values are
    // recomputed unless their release box is ticked, which keeps a typed amount.
    f.atualiza_base_pis_cofins = liminarExcluiIcmsBasePis(db::convert::toFloat(valorNota("CODIGO_FORNECEDOR"))) == 1;
    f.atualiza_valor_pis = !liberado("chkLiberadoPIS");
    f.atualiza_valor_cofins = !liberado("chkLiberadoCOFINS");
    verificaSituacao(f);
}

// ---- the ICMS tab's exits ----

void TF_Nota_Entrada_Detalhe_Item_Novo::saidasSituacoes()
{
    // Replays the exits as though each field had been left. DBEdit20Exit ignores its sender, so
    // null will do.
    DBEdit20Exit(nullptr);
    DBEdit38Exit(nullptr);
    DBEdit51Exit(nullptr);
}

// Remembers the situation on entry under the key that DBEdit20Exit compares with. Without this the
// exit could not tell a new code from one merely passed through.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("sit_trib"), *MainTable);
}

// Applies a tax situation to the whole item: validates it, sets which edits are open, reads its
// description and type, settles the book observation, resets what belonged to the earlier
// situation and recomputes. The order matters, since later steps use members set by earlier ones.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Exit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const QString situacao = campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA").trimmed();
    // An empty code only clears the description; the taxes are not recomputed.
    if (situacao.isEmpty()) {
        campos::grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", QString());
        return;
    }
    validaTrocaSituacaoMonofasica();
    // Taken once and used to the end: resets that would destroy typed values happen only when the
    // code really changed.
    const bool mudou = pares.mudou(QStringLiteral("sit_trib"), item);
    V_TributacaoMonofasica = situacaoMonofasica(situacao);
    // A value released under the old situation no longer holds. Unticking the box lets the engine
    // run below compute it again.
    if (mudou)
        desmarcaLibera("chkLiberadoICMS");

    FonteImpostosItemBanco banco(baseImpostosItem());
    IFonteImpostosItem& fonte = fonteImpostos ? *fonteImpostos : banco;
    const CategoriaImpostosItem categoria = fonte.categoria(db::convert::toFloat(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA")));
    auto* aliquota = qobject_cast<framework::TDBEdit*>(controle(QStringLiteral("DBEdit4")));
    auto* base = qobject_cast<framework::TDBEdit*>(controle(QStringLiteral("DBEdit43")));
    auto* valor = qobject_cast<framework::TDBEdit*>(controle(QStringLiteral("DBEdit44")));
    auto* libera = qobject_cast<QCheckBox*>(controle(QStringLiteral("chkLiberadoICMS")));
    // For these categories, code 090 opens the rate and the base without the usual validation.
    // With automatic entry taxes on, nothing is opened and vHabilitaCheck keeps its value.
    if (categoria.transferenciaOuRegime() && situacao == QLatin1String("090")) {
        if (!vImpostoEntradaAutomatico) {
            vHabilitaCheck = true;
            aplicaEstadoCampo(aliquota, EstadoCampo::Aberto);
            aplicaEstadoCampo(base, EstadoCampo::Aberto);
        }
    } else if (!ValidaSituacaoTributariaICMS(situacao, false, aliquota, categoria.transferenciaIcms, valor, libera,
                                             db::convert::toString(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA")), categoria.regimeEspecial)) {
        vHabilitaCheck = false;
        // A refused situation normally ends here with the focus back on the field, so description,
        // type and taxes are not updated. For country code 5860 the exit carries on despite the
        // refusal.
        if (codigoPaisEmpresa() != 5860) {
            // The tab comes to the front first, because an edit on a hidden page cannot take the
            // focus.
            if (QWidget* aba = controle(QStringLiteral("TabSheet10")); aba && PageControl4)
                PageControl4->setCurrentWidget(aba);
            if (QWidget* e = controle(QStringLiteral("DBEdit20")); e && e->isEnabled())
                e->setFocus();
            return;
        }
    }
    configuraDesoneracao(categoria.regimeEspecial);

    db::Query st(baseImpostosItem());
    st.sql() << "SELECT DESCRICAO, CODIGO_TIPO_TRIBUTACAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO";
    st.paramByName("CODIGO").setAsString(situacao);
    st.open();
    // A code missing from the table gives an empty description and type 0, and processing goes on
    // with those.
    campos::grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", st.isEmpty() ? QString() : campos::texto(st, "DESCRICAO"));
    V_CodigoTipoTributacao = st.isEmpty() ? 0 : int(campos::numero(st, "CODIGO_TIPO_TRIBUTACAO"));
    const QString tipoNovo = st.isEmpty() ? QString() : campos::texto(st, "CODIGO_TIPO_TRIBUTACAO");

    // book observation: the new situation's type was just read; only the earlier one is looked up
    const auto tipoTributacao = [&situacao, &tipoNovo](const QString& codigo) {
        // Spares a second query: the type of the current code is already in tipoNovo.
        if (codigo == situacao)
            return tipoNovo;
        db::Query t(baseImpostosItem());
        t.sql() << "SELECT CODIGO_TIPO_TRIBUTACAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO";
        t.paramByName("CODIGO").setAsString(codigo);
        t.open();
        return t.isEmpty() ? QString() : campos::texto(t, "CODIGO_TIPO_TRIBUTACAO");
    };
    const DecisaoObservacaoLivros obsLivros = decideObservacaoLivros(
        {situacaoNota(), vHabilitaCheck, mudou, db::convert::toString(pares.antigo(QStringLiteral("sit_trib"))).trimmed(), situacao,
         V_TributacaoMonofasica},
        tipoTributacao);
    if (auto* obs = qobject_cast<QCheckBox*>(controle(QStringLiteral("ckImprimeObsLivros")))) {
        // Whether the box can be used and whether it is ticked are decided separately, so a box
        // may be disabled and keep its tick.
        obs->setEnabled(obsLivros.habilitada);
        if (obsLivros.acao == AcaoObservacaoLivros::Marca || obsLivros.acao == AcaoObservacaoLivros::Desmarca)
            marcaCaixaItem(obs, obsLivros.acao == AcaoObservacaoLivros::Marca, &item);
        // marcaCaixaItem blocks the box's signals, so the click handler has to be called here for
        // the observation's edits to follow.
        if (obsLivros.acao != AcaoObservacaoLivros::Nenhuma)
            ckImprimeObsLivrosClick(obs);
    }

    if (mudou) {
        // The highlighted value belonged to the old situation. It restarts at zero, and the
        // recalculation below may fill it again.
        campos::grava(item, "VALOR_ICMS_DESTACADO_NFE", 0.0);
        // Entering the single-phase regime loads its data and clears its four release flags. Any
        // other situation zeroes the single-phase amounts, so none of them remain from the earlier
        // code.
        if (V_TributacaoMonofasica) {
            carregaTributacaoMonofasica();
            for (const char* c : {"LIBERA_QBCMONORETEN", "LIBERA_VICMSMONORETEN", "LIBERA_QBCMONORET", "LIBERA_VICMSMONORET"})
                campos::grava(item, c, 0);
        } else {
            for (const char* c : {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET", "VICMSMONORET",
                                  "VICMSMONOOP", "VICMSMONODIF"})
                campos::grava(item, c, 0);
            // This field takes 9 rather than the 0 given to the others.
            campos::grava(item, "MOTREDADREM", 9);
            rotulosMonofasico(false);
        }
    }
    FlagsVerificaSituacao f;
    // A ticked box keeps the typed ICMS value. After a change of situation it was unticked above,
    // so the value is computed.
    f.atualiza_valor_imposto = !liberado("chkLiberadoICMS");
    verificaSituacao(f);
    Valor_Unitario(this);
    calculaDifalItem();
    configuraIcmsDestacado(V_CodigoTipoTributacao);
    // A second pass, after the ICMS is settled: when the supplier's answer is 1, the PIS and
    // COFINS base must be worked out from the new ICMS and not from the earlier one.
    if (mudou && liminarExcluiIcmsBasePis(db::convert::toFloat(valorNota("CODIGO_FORNECEDOR"))) == 1) {
        FlagsVerificaSituacao p;
        p.atualiza_base_pis_cofins = true;
        p.atualiza_valor_pis = !liberado("chkLiberadoPIS");
        p.atualiza_valor_cofins = !liberado("chkLiberadoCOFINS");
        verificaSituacao(p);
    }
    if (mudou)
        calculaDesoneracaoIcms();
}

// Shared by the two situation searches. It writes the chosen code into the given field and answers
// whether there was a choice; the field's exit is left to the caller.
bool TF_Nota_Entrada_Detalhe_Item_Novo::pesquisaSituacaoIcms(const char* edit, const char* campo)
{
    // Focus goes to the edit before the search opens. For DBEdit20, entering remembers the old
    // situation, so the exit that follows can see the change.
    if (QWidget* e = controle(QString::fromLatin1(edit)))
        e->setFocus();
    PedidoPesquisaItem pedido;
    pedido.sql = QStringLiteral("/*PRG #1757*/ SELECT DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Código\""
                                " FROM KAVRO_FIS.SITUACAO_TRIBUTARIA ORDER BY DESCRICAO");
    // The second selected column is the code, and that is what goes into the field; the first is
    // only the description shown to the user.
    pedido.coluna = 2;
    const QVariant escolhida = pesquisa(pedido);
    // A cancelled search leaves the row untouched and not put in edit.
    if (escolhida.isNull() || !MainTable)
        return false;
    campos::edita(*MainTable);
    campos::grava(*MainTable, campo, escolhida);
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_STributariaClick(QObject*)
{
    // Writing the field does not run its exit, yet the description, the open edits and the taxes
    // all depend on it.
    if (pesquisaSituacaoIcms("DBEdit20", "CODIGO_SITUACAO_TRIBUTARIA"))
        DBEdit20Exit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("aliq"), *MainTable);
}

// Recomputes after the rate is left. A changed rate first unticks the ICMS release, so that the
// flag read just below allows a new value; an unchanged rate respects the box.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Exit(QObject*)
{
    if (!MainTable)
        return;
    Valor_Unitario(this);
    if (pares.mudou(QStringLiteral("aliq"), *MainTable))
        desmarcaLibera("chkLiberadoICMS");
    FlagsVerificaSituacao f;
    f.atualiza_valor_imposto = !liberado("chkLiberadoICMS");
    verificaSituacao(f);
    FonteImpostosItemBanco banco(baseImpostosItem());
    const CategoriaImpostosItem categoria =
        (fonteImpostos ? *fonteImpostos : static_cast<IFonteImpostosItem&>(banco)).categoria(db::convert::toFloat(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA")));
    // Comes after the engine because verificaSituacao applies its own edit states, which would
    // otherwise replace these. The base is opened in either mode, the rate only without automatic
    // entry taxes.
    if (categoria.transferenciaOuRegime() && campos::texto(*MainTable, "CODIGO_SITUACAO_TRIBUTARIA") == QLatin1String("090")) {
        if (!vImpostoEntradaAutomatico)
            aplicaEstadoCampo(controle(QStringLiteral("DBEdit4")), EstadoCampo::Aberto);
        aplicaEstadoCampo(controle(QStringLiteral("DBEdit43")), EstadoCampo::Aberto);
        if (QWidget* b = controle(QStringLiteral("chkLiberadoICMS")))
            b->setEnabled(true);
    }
    configuraDesoneracao(categoria.regimeEspecial);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("aliq_red"), *MainTable);
}

// Leaving the reduction recomputes the ICMS value and the base, each only if its own release box
// is off. The single-phase data and the relief are redone only after a real change.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Exit(QObject*)
{
    if (!MainTable)
        return;
    const bool mudou = pares.mudou(QStringLiteral("aliq_red"), *MainTable);
    if (mudou)
        desmarcaLibera("chkLiberadoICMS");
    FlagsVerificaSituacao f;
    f.atualiza_valor_imposto = !liberado("chkLiberadoICMS");
    f.atualiza_base = !liberado("chkLiberadaBaseICMS");
    verificaSituacao(f);
    if (mudou) {
        calculaDesoneracaoIcms();
        if (V_TributacaoMonofasica) {
            carregaTributacaoMonofasica();
            calculaIcmsMonofasico();
        }
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("base"), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Exit(QObject*)
{
    if (!MainTable)
        return;
    const bool mudou = pares.mudou(QStringLiteral("base"), *MainTable);
    // A new base makes the typed ICMS, PIS and COFINS values stale, so their releases go before
    // the engine runs.
    if (mudou)
        for (const char* c : {"chkLiberadoICMS", "chkLiberadoPIS", "chkLiberadoCOFINS"})
            desmarcaLibera(c);
    FlagsVerificaSituacao f;
    f.atualiza_valor_imposto = !liberado("chkLiberadoICMS");
    // With an unchanged base, PIS and COFINS are left alone. After a change their boxes have just
    // been unticked, so no release needs to be asked about here.
    f.atualiza_base_pis_cofins = mudou;
    f.atualiza_valor_pis = mudou;
    f.atualiza_valor_cofins = mudou;
    verificaSituacao(f);
    if (itemEditando())
        calculaDifalItem();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Enter(QObject*)
{
    // The field is named explicitly here, and the exit must pass the same key and field or the
    // comparison would be between different things.
    if (MainTable)
        pares.lembra(QStringLiteral("valor_icms"), *MainTable, "VALOR_ICMS_NFE");
}

// Typing has already raised DBEdit44Change. This covers the value as it stands in the row when the
// field is left, and an unchanged one does nothing.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Exit(QObject*)
{
    if (MainTable && pares.mudou(QStringLiteral("valor_icms"), *MainTable, "VALOR_ICMS_NFE"))
        atualizaIcmsDestacado();
}

// Recomputes on each exit without comparing values, which is why the wiring gives this edit no
// enter handler. A missing table is dealt with inside verificaSituacao.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtIcmsDiferidoExit(QObject*)
{
    FlagsVerificaSituacao f;
    f.atualiza_valor_imposto = !liberado("chkLiberadoICMS");
    verificaSituacao(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeEnter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("icms_destacado"), *MainTable, "VALOR_ICMS_DESTACADO_NFE");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeExit(QObject*)
{
    // Only a highlighted value that changed reaches the engine. It then affects the PIS and COFINS
    // base and whichever of the two values is not released.
    if (!MainTable || !pares.mudou(QStringLiteral("icms_destacado"), *MainTable, "VALOR_ICMS_DESTACADO_NFE"))
        return;
    FlagsVerificaSituacao f;
    f.atualiza_base_pis_cofins = true;
    f.atualiza_valor_pis = !liberado("chkLiberadoPIS");
    f.atualiza_valor_cofins = !liberado("chkLiberadoCOFINS");
    verificaSituacao(f);
}

// ---- the book observation ----

// Shared by the book observation's box and the two guideline boxes: the observation's edits follow
// the book observation's box, whichever was clicked.
void TF_Nota_Entrada_Detalhe_Item_Novo::ckImprimeObsLivrosClick(QObject*)
{
    // While the form is hidden this does nothing, so the call made by DBEdit20Exit during loading
    // leaves the observation's edits as they are.
    if (!isVisible())
        return;
    const auto* obs = findChild<QCheckBox*>(QStringLiteral("ckImprimeObsLivros"));
    habilitaObsIcms(obs && obs->isChecked());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_cst_obsicmsClick(QObject*)
{
    // The same name serves as the edit's object name and as the row's field.
    if (pesquisaSituacaoIcms("IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_CST_ICMS_NOTA"))
        DBEditCSTOBSExit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditCSTOBSExit(QObject*)
{
    if (!MainTable)
        return;
    const QString cst = campos::texto(*MainTable, "IMPRIME_OBS_CST_ICMS_NOTA").trimmed();
    // An empty code clears the description and then aborts, so whatever the caller had planned
    // after this exit does not run.
    if (cst.isEmpty()) {
        campos::grava(*MainTable, "DESC_CST_OBS_ICMS", QString());
        throw Abort();
    }
    db::Query st(baseImpostosItem());
    st.sql() << "SELECT DESCRICAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO";
    st.paramByName("CODIGO").setAsString(cst);
    st.open();
    // An unknown code stores null as the description.
    campos::grava(*MainTable, "DESC_CST_OBS_ICMS", st.isEmpty() ? QVariant() : st.field(0).value());
}

// ---- the release boxes ----

bool TF_Nota_Entrada_Detalhe_Item_Novo::liberado(const char* caixa) const
{
    // A box that is not on the form counts as not released, so the engine is allowed to compute
    // the value.
    const auto* c = findChild<QCheckBox*>(QString::fromLatin1(caixa));
    return c && c->isChecked();
}

// Unticks a box from code. The handler is called by hand, since the signals are blocked, and with
// clicado false: field and edits follow, but the recalculation is left to the caller, which
// usually runs the engine next.
void TF_Nota_Entrada_Detalhe_Item_Novo::desmarcaLibera(const char* caixa)
{
    auto* c = findChild<QCheckBox*>(QString::fromLatin1(caixa));
    if (!c)
        return;
    marcaCaixaItem(c, false, MainTable);
    chkLiberadoICMSClick(c, false);
}

// One handler for all seven boxes, told apart by object name. Each branch opens or holds the value
// edit, and on a real click that withdraws the release it has the engine compute the value again.
// With clicado false no branch starts the engine.
void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberadoICMSClick(QCheckBox* caixa, bool clicado)
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // Outside an edit nothing happens, not even the edits' states, so browsing a row does not
    // write to it.
    if (!caixa || !MainTable || !(itens ? itens->editing() : MainTable->editing()))
        return;
    db::Query& item = *MainTable;
    const QString nome = caixa->objectName();
    const bool marcada = caixa->isChecked();
    const auto edit = [this](const char* n) { return qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(n))); };
    const auto desmarca = [&item](QCheckBox* c) { marcaCaixaItem(c, false, &item); };
    // Written before the branches. Where a branch finds the release impossible, it writes 0 over
    // this 1.
    if (const char* campo = campoLiberaItem(nome))
        campos::grava(item, campo, marcada ? 1 : 0);

    if (nome == QLatin1String("chkLiberadaBaseICMS")) {
        LiberaEdicaoCampo(edit("DBEdit43"), caixa);
        if (marcada && edit("DBEdit43") && edit("DBEdit43")->isEnabled())
            edit("DBEdit43")->setFocus();
        if (clicado) {
            // Goes through this same handler with clicado false, so the ICMS box and its edit
            // settle before the engine runs.
            if (liberado("chkLiberadoICMS"))
                desmarcaLibera("chkLiberadoICMS");
            FlagsVerificaSituacao f;
            f.atualiza_valor_imposto = true;
            // Ticking keeps the base as it is for the user to type and recomputes only the ICMS
            // value. Unticking sets all of these to true, so the base, PIS and COFINS are computed
            // again as well.
            f.atualiza_base = f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = !marcada;
            verificaSituacao(f);
        }
    } else if (nome == QLatin1String("chkLiberadoICMS")) {
        // With no tax situation there is nothing to release: the tick is taken back, the field
        // returns to 0 and the edit is held. The IPI, PIS/COFINS and relief branches follow the
        // same rule.
        if (campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
            desmarca(caixa);
            campos::grava(item, "LIBERADO_VALOR_ICMS_NFE1", 0);
            aplicaEstadoCampo(edit("DBEdit44"), EstadoCampo::Retido);
        } else {
            if (auto* v = edit("DBEdit44"))
                v->setReadOnly(false);
            FonteImpostosItemBanco banco(baseImpostosItem());
            const CategoriaImpostosItem categoria = (fonteImpostos ? *fonteImpostos : static_cast<IFonteImpostosItem&>(banco))
                                                        .categoria(db::convert::toFloat(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA")));
            // The validation receives the box and both edits, and decides which of them are open
            // for this situation.
            ValidaSituacaoTributariaICMS(campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), false, edit("DBEdit4"), categoria.transferenciaIcms,
                                         edit("DBEdit44"), caixa, db::convert::toString(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA")),
                                         categoria.regimeEspecial);
            // The box is read again instead of using marcada, because the validation above was
            // given it and may have changed it.
            if (caixa->isChecked()) {
                if (edit("DBEdit44") && edit("DBEdit44")->isEnabled())
                    edit("DBEdit44")->setFocus();
            } else if (clicado) {
                FlagsVerificaSituacao f;
                f.atualiza_valor_imposto = true;
                verificaSituacao(f);
            }
        }
    } else if (nome == QLatin1String("chkLiberadoIPI")) {
        if (campos::texto(item, "SITUACAO_TRIBUTARIA_IPI").trimmed().isEmpty()) {
            desmarca(caixa);
            campos::grava(item, "LIBERADO_VALOR_IPI_NFE1", 0);
            aplicaEstadoCampo(edit("DBEdit5"), EstadoCampo::Retido);
        } else {
            if (auto* a = edit("DBEdit5"))
                a->setReadOnly(false);
            ValidaSituacaoTributariaIPI(campos::texto(item, "SITUACAO_TRIBUTARIA_IPI"), false, edit("DBEdit5"), edit("DBEdit48"), caixa);
            // A ticked box moves the focus to the value to be typed. A box unticked by the user
            // has the IPI recomputed, while one unticked from code waits for its caller.
            if (caixa->isChecked() && edit("DBEdit48") && edit("DBEdit48")->isEnabled()) {
                edit("DBEdit48")->setFocus();
            } else if (!caixa->isChecked() && clicado) {
                FlagsVerificaSituacao f;
                f.atualiza_valor_ipi = true;
                verificaSituacao(f);
            }
        }
    } else if (nome == QLatin1String("chkLiberadoISS")) {
        // Both the ISS base and rate must be above zero. A base of 100 with a rate of 0 is
        // refused, and the tick is taken back.
        if (!(campos::numero(item, "BASE_CALCULO_ISS") > 0) || !(campos::numero(item, "ALIQUOTA_ISS") > 0)) {
            desmarca(caixa);
            campos::grava(item, "LIBERADO_VALOR_ISS1", 0);
            aplicaEstadoCampo(edit("DBEdit60"), EstadoCampo::Retido);
        } else {
            if (auto* v = edit("DBEdit60"))
                v->setReadOnly(false);
            LiberaEdicaoCampoCondicional(edit("DBEdit58"), edit("DBEdit59"), edit("DBEdit60"), caixa);
            if (caixa->isChecked() && edit("DBEdit60") && edit("DBEdit60")->isEnabled()) {
                edit("DBEdit60")->setFocus();
            } else if (!caixa->isChecked() && clicado) {
                FlagsVerificaSituacao f;
                f.atualiza_valor_iss = true;
                verificaSituacao(f);
            }
        }
    } else if (nome == QLatin1String("chkLiberadoPIS") || nome == QLatin1String("chkLiberadoCOFINS")) {
        auto* pis = findChild<QCheckBox*>(QStringLiteral("chkLiberadoPIS"));
        auto* cofins = findChild<QCheckBox*>(QStringLiteral("chkLiberadoCOFINS"));
        // PIS and COFINS share one situation, so they are validated and, when it is empty, cleared
        // together. This flag keeps apart what concerns only the clicked box: the focus and the
        // recalculation.
        const bool ePis = nome == QLatin1String("chkLiberadoPIS");
        if (campos::texto(item, "SITUACAO_TRIBUTARIA_PIS").trimmed().isEmpty()) {
            for (QCheckBox* c : {pis, cofins})
                if (c)
                    desmarca(c);
            campos::grava(item, "LIBERADO_VALOR_PIS_NFE1", 0);
            campos::grava(item, "LIBERADO_VALOR_COFINS_NFE1", 0);
            aplicaEstadoCampo(edit("DBEdit56"), EstadoCampo::Retido);
            aplicaEstadoCampo(edit("DBEdit57"), EstadoCampo::Retido);
        } else {
            for (const char* n : {"DBEdit56", "DBEdit57"})
                if (auto* v = edit(n))
                    v->setReadOnly(false);
            ValidaSituacaoTributariaPisCofins(campos::texto(item, "SITUACAO_TRIBUTARIA_PIS"), false, edit("DBEdit53"), edit("DBEdit56"),
                                              edit("DBEdit54"), edit("DBEdit57"), pis, cofins);
            framework::TDBEdit* valor = edit(ePis ? "DBEdit56" : "DBEdit57");
            if (caixa->isChecked()) {
                if (valor && valor->isEnabled())
                    valor->setFocus();
            } else if (clicado) {
                FlagsVerificaSituacao f;
                // Only the tax whose box was unticked is computed again; a released value of the
                // other one stays.
                f.atualiza_valor_pis = ePis;
                f.atualiza_valor_cofins = !ePis;
                verificaSituacao(f);
            }
        }
    } else if (nome == QLatin1String("chkLiberadaValorDesoneracao")) {
        auto* valor = edit("Edt_ValorDesoneracao");
        LiberaEdicaoCampo(valor, caixa);
        if (campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()) {
            desmarca(caixa);
            campos::grava(item, "LIBERA_VALOR_DESONERACAO1", 0);
            aplicaEstadoCampo(valor, EstadoCampo::Retido);
            // Leaves before the colours below and before the final
            // configuraImpostoEntradaAutomatico.
            return;
        }
        if (caixa->isChecked()) {
            if (valor && valor->isEnabled())
                valor->setFocus();
        } else if (clicado) {
            FlagsVerificaSituacao f;
            f.atualiza_valor_desoneracao = true;
            verificaSituacao(f);
        }
        if (valor) {
            // This edit is enabled and painted by hand: pale yellow with black text while
            // released, the button colour with grey text otherwise.
            valor->setEnabled(caixa->isChecked());
            QPalette p = valor->palette();
            p.setColor(QPalette::Base, caixa->isChecked() ? QColor(0xff, 0xff, 0xae) : palette().color(QPalette::Button));
            p.setColor(QPalette::Text, caixa->isChecked() ? QColor(Qt::black) : QColor(Qt::gray));
            valor->setPalette(p);
        }
    }
    // Runs after the branches, so its settings are applied on top of theirs.
    configuraImpostoEntradaAutomatico();
}

// The show applies each box's field through its handler, as from code: nothing is recomputed.
void TF_Nota_Entrada_Detalhe_Item_Novo::aplicaLiberaCampos()
{
    // The relief box is left out here and comes last, after CKLIBERABASEDIFClick. A box not found
    // arrives as null, and the handler ignores it.
    for (const char* nome : {"chkLiberadaBaseICMS", "chkLiberadoICMS", "chkLiberadoIPI", "chkLiberadoPIS", "chkLiberadoCOFINS",
                             "chkLiberadoISS"})
        chkLiberadoICMSClick(findChild<QCheckBox*>(QString::fromLatin1(nome)), false);
    CKLIBERABASEDIFClick(false);
    chkLiberadoICMSClick(findChild<QCheckBox*>(QStringLiteral("chkLiberadaValorDesoneracao")), false);
}

// ---- wiring ----

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosImpostos()
{
    const auto edit = [this](const char* n) { return qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(n))); };
    using Tratador = void (TF_Nota_Entrada_Detalhe_Item_Novo::*)(QObject*);
    // Edits missing from the form are skipped, and a null entry means that the exit compares
    // nothing. Each key remembered on entry is checked by the exit in the same row.
    const struct {
        const char* nome;
        Tratador entrada;
        Tratador saida;
    } edits[] = {
        {"DBEdit20", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Exit},
        {"DBEdit4", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Exit},
        {"DBEdit16", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Exit},
        {"DBEdit43", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Exit},
        {"DBEdit44", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Enter, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Exit},
        {"edtIcmsDiferido", nullptr, &TF_Nota_Entrada_Detalhe_Item_Novo::edtIcmsDiferidoExit},
        {"Edt_ValorIcmsDestacadoNfe", &TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeEnter,
         &TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeExit},
        {"IMPRIME_OBS_CST_ICMS_NOTA", nullptr, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditCSTOBSExit},
    };
    for (const auto& e : edits)
        if (framework::TDBEdit* w = edit(e.nome)) {
            // The member pointer is copied into the lambda, because this table is local and is
            // gone by the time the event fires.
            if (e.entrada)
                w->OnEnter = [this, h = e.entrada](QObject* s) { (this->*h)(s); };
            w->OnExit = [this, h = e.saida](QObject* s) { (this->*h)(s); };
        }
    // Fires for changes made by code too, which is why DBEdit44Change guards against the engine's
    // own writes.
    if (framework::TDBEdit* valor = edit("DBEdit44"))
        valor->OnChange = [this](QObject*) { DBEdit44Change(); };
    if (framework::TDBEdit* situacao = edit("DBEdit20")) {
        // Accepts digits only, and also an empty text, which DBEdit20Exit treats as no situation.
        situacao->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), situacao));
        // The search button is created only when the edit sits in a grid layout; elsewhere the
        // field works without it.
        if (auto* grade = qobject_cast<QGridLayout*>(situacao->parentWidget()->layout())) {
            auto* busca = new QToolButton(situacao->parentWidget());
            busca->setObjectName(QStringLiteral("b_STributaria"));
            busca->setText(QStringLiteral("..."));
            // The button goes on the edit's own row. An edit that is not directly in this grid has
            // index -1, and row 0 is used.
            const int linha = grade->indexOf(situacao) >= 0 ? [&] {
                int l = 0, c = 0, rs = 0, cs = 0;
                grade->getItemPosition(grade->indexOf(situacao), &l, &c, &rs, &cs);
                return l;
            }()
                                                           : 0;
            grade->addWidget(busca, linha, 2);
            ui::connectGuarded(busca, &QToolButton::clicked, this, [this, busca] { b_STributariaClick(busca); });
            new framework::TeclaPesquisa(situacao, busca, false);
        }
    }
    // Qt's clicked signal is not emitted by setChecked, so clicado true here means a click on the
    // box and not a change of state made by code.
    for (const CaixaLiberaItem& c : kCaixasLiberaItem)
        if (auto* caixa = findChild<QCheckBox*>(QString::fromLatin1(c.caixa)))
            ui::connectGuarded(caixa, &QCheckBox::clicked, this, [this, caixa] { chkLiberadoICMSClick(caixa, true); });
    for (const char* nome : {"ckImprimeObsLivros", "ckbBaseICMSPauta", "ckbBaseICMSSTPauta"})
        if (auto* caixa = findChild<QCheckBox*>(QString::fromLatin1(nome)))
            ui::connectGuarded(caixa, &QCheckBox::clicked, this, [this, caixa] { ckImprimeObsLivrosClick(caixa); });
}

} // namespace kavro::inbound
