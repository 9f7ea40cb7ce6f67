/*
 * Builds the ordered list of actions that open, close, hide or recolour the controls of a payable
 * title, from its state, origin and approval. controlesTitulo runs the rule groups in the order of
 * their numbered steps and joins their lists. A later action on a control overrides an earlier
 * one, so the order of the steps is part of the rules. Where a step depends on what earlier ones
 * left, and for controleEditavel and controleVisivel, SimuladoCt replays the list into enabled,
 * read-only and visible flags. Enabled and read-only are separate: an edit can be changed when it
 * is enabled and not read-only.
 */
#include "payables/ControlesTituloPagar.h"

#include <map>

namespace kavro::payables {

namespace {

using TipoCt = AcaoTela::Tipo;
using EstadoCt = EntradaControlesTitulo::Estado;

QStringList nomesCt(std::initializer_list<const char*> l)
{
    QStringList r;
    for (const char* n : l)
        r << QLatin1String(n);
    return r;
}

// Chainable builder of an action list. Calls append in order and do not replace an earlier action
// on the same control, so the last call for a control wins when the list is applied.
class AcoesCt {
public:
    AcoesCt& habilita(const QStringList& cs, bool v) { return add(TipoCt::Habilita, cs, v); }
    AcoesCt& habilita(const QString& c, bool v) { return add(TipoCt::Habilita, {c}, v); }
    AcoesCt& leitura(const QStringList& cs, bool v) { return add(TipoCt::SomenteLeitura, cs, v); }
    AcoesCt& visivel(const QString& c, bool v) { return add(TipoCt::Visivel, {c}, v); }
    AcoesCt& controles(const QString& c, bool v) { return add(TipoCt::HabilitaControles, {c}, v); }
    AcoesCt& edicao(const QString& c, bool v) { return add(TipoCt::EdicaoControles, {c}, v); }
    AcoesCt& edicaoUm(const QString& c, bool v) { return add(TipoCt::EdicaoControle, {c}, v); }
    // The state travels in its own field; the false in the boolean field has no meaning for this
    // action kind.
    AcoesCt& estado(const QStringList& cs, EstadoCampo e)
    {
        for (const QString& c : cs)
            lista.push_back({TipoCt::Estado, c, false, {}, e});
        return *this;
    }
    AcoesCt& junta(const AcoesTela& outras)
    {
        lista.insert(lista.end(), outras.begin(), outras.end());
        return *this;
    }
    AcoesTela lista;

private:
    AcoesCt& add(TipoCt t, const QStringList& cs, bool v)
    {
        for (const QString& c : cs)
            lista.push_back({t, c, v, {}});
        return *this;
    }
};

// Exact, case-sensitive match against the listed codes; an empty value matches none of them.
bool umaDeCt(const QString& v, std::initializer_list<const char*> letras)
{
    for (const char* l : letras)
        if (v == QLatin1String(l))
            return true;
    return false;
}

// Both the name of the origin group and the prefix of its buttons (RG_Origem_3), so a startsWith
// test on it catches the group and the buttons alike.
const QString kOrigemCt = QStringLiteral("RG_Origem");
const QString kLabelEmissaoCt = QStringLiteral("Label32");
const QString kAbaNotaCt = QStringLiteral("TabSheetNotaEntrada");
const QString kParcelaCt = QStringLiteral("b_parcela");

// The edit of a group (the first name) and its button, when it has one.
QString editCt(const QStringList& grupo) { return grupo.first(); }

// The company rule: open without data replication, closed and read-only with it.
void regraEmpresaCt(AcoesCt& a, const EntradaControlesTitulo& e)
{
    // Any value other than 1 leaves the company open. The button is only enabled or disabled; the
    // edit also gets its read-only flag, which has to be set both ways to undo an earlier rule.
    const bool aberta = e.replicacaoDados != 1;
    a.habilita(grupoTitulo::empresa(), aberta).leitura({editCt(grupoTitulo::empresa())}, !aberta);
}

// Sets both controls either way, so a change of origin also hides them again: "M" shows the label
// and the tab, "P" hides both.
void abaNotaPorOrigem(AcoesCt& a, const QString& origem)
{
    const bool comNotas = umaDeCt(origem, {"M", "T", "A"});
    a.visivel(kLabelEmissaoCt, comNotas).visivel(kAbaNotaCt, comNotas);
}

// Positions 0-6 of the origin buttons (the academic eighth is left as it was).
constexpr int kBotoesPosicionais = 7;

// Button position of origin "O" or "L", which the academic layout moves up by one: "O" is 5 or 6
// and "L" is 6 or 7. Any value other than "O" is answered as "L", so callers must pass one of
// these two.
int posicaoOrigem(bool academico, const char* valor)
{
    const QString v = QLatin1String(valor);
    if (v == QLatin1String("O"))
        return academico ? 6 : 5;
    return academico ? 7 : 6;   // "L"
}

// Buttons, menu items, the origin group and its buttons.
bool ehBotaoCt(const QString& c)
{
    // The menu items lack the button prefixes and have to be named one by one.
    static const QStringList menus = nomesCt({"Adiciona1", "Modifica1", "Exclui1", "Novo1"});
    return c.startsWith(QLatin1String("b_")) || c.startsWith(QLatin1String("B_")) || c.startsWith(QLatin1String("SpeedButton"))
           || c.startsWith(kOrigemCt) || menus.contains(c);
}

// The single-line edits (the rest are buttons, memos, the discount type and the attachment grid).
bool textoUmaLinha(const QString& c)
{
    return !(ehBotaoCt(c) || c.startsWith(QLatin1String("edm")) || c == QLatin1String("DBComboBox1") || c == QLatin1String("DBGridAnexos"));
}

// The controls a container action can reach in the simulation. A new control has to be added here
// and in containerControleTitulo, otherwise closing its tab leaves it editable in the replay.
QStringList todosControlesCt()
{
    using namespace grupoTitulo;
    QStringList r = empresa() + local() + especie() + numero() + fornecedor() + contrato() + documento() + emissao()
                    + vencimentoOriginal() + vencimento() + moeda() + valor() + desconto() + encargos() + banco() + memos()
                    + custo() + modalidade() + ocorrencia();
    r << kOrigemCt << kParcelaCt << QStringLiteral("B_Novo") << QStringLiteral("Novo1") << QStringLiteral("DBGridAnexos");
    return r;
}

// The state after the actions, from the designed state.
struct SimuladoCt {
    // Holds just the controls some action has touched; for the others ligado gives the caller's
    // default, which stands for the designed state.
    std::map<QString, bool> habilitado, leitura, visivel;

    void aplica(const AcoesTela& acoes)
    {
        for (const AcaoTela& a : acoes) {
            switch (a.tipo) {
            case TipoCt::Habilita: habilitado[a.controle] = a.valor; break;
            case TipoCt::SomenteLeitura: leitura[a.controle] = a.valor; break;
            case TipoCt::Visivel: visivel[a.controle] = a.valor; break;
            // Editable is the opposite of read-only, hence the negation; the enabled flag stays as
            // it was.
            case TipoCt::EdicaoControle: leitura[a.controle] = !a.valor; break;
            case TipoCt::HabilitaControles:
            case TipoCt::EdicaoControles: porContainer(a); break;
            // Each state moves only the flags it is about. Aberto enables a control but does not
            // lift read-only, and Liberado lifts read-only but does not enable, so a rule that
            // must undo both needs two actions.
            case TipoCt::Estado:
                switch (a.estado) {
                case EstadoCampo::Liberado: leitura[a.controle] = false; break;
                case EstadoCampo::Retido: leitura[a.controle] = true; break;
                case EstadoCampo::Aberto: habilitado[a.controle] = true; break;
                case EstadoCampo::Bloqueado:
                case EstadoCampo::Inativo:
                case EstadoCampo::DesabilitadoFaceBotao: habilitado[a.controle] = false; break;
                case EstadoCampo::SomenteLeituraMenu:
                    habilitado[a.controle] = true;
                    leitura[a.controle] = true;
                    break;
                }
                break;
            // These kinds change neither enabled, read-only nor visible, so the replay passes over
            // them.
            case TipoCt::Legenda:
            case TipoCt::AcaoClique:
            case TipoCt::PaginaAtiva:
            case TipoCt::ItemHabilitado:
            case TipoCt::ItemEscolhido:
            case TipoCt::TamanhoMaximo: break;
            }
        }
    }
    // Spreads a container action over the controls inside it. The controls get the flags directly,
    // so a later action on a single control can still override them.
    void porContainer(const AcaoTela& a)
    {
        for (const QString& c : todosControlesCt()) {
            const QString dono = containerControleTitulo(c);
            // A control without a container (instalment button, B_Novo, menu items) is not reached
            // and must be named by the rule that closes it. An action on kPaginas reaches every
            // tab, but not the header panel.
            if (dono.isEmpty() || !(dono == a.controle || (a.controle == kPaginas && dono != kPainelCabecalho)))
                continue;
            const bool edicao = a.tipo == TipoCt::EdicaoControles;
            // habilitaControles: single-line edits read-only, the rest disabled; the second
            // generation makes every edit read-only and disables buttons and radio groups
            const bool porLeitura = edicao ? !ehBotaoCt(c) && c != QLatin1String("DBGridAnexos") : textoUmaLinha(c);
            // DBComboBox1 shows the difference: HabilitaControles with false disables it, while
            // EdicaoControles with false makes it read-only and leaves it enabled.
            if (porLeitura)
                leitura[c] = !a.valor;
            else
                habilitado[c] = a.valor;
        }
    }
    bool ligado(const std::map<QString, bool>& m, const QString& c, bool padrao) const
    {
        const auto it = m.find(c);
        return it == m.end() ? padrao : it->second;
    }
};

} // namespace

namespace grupoTitulo {
// In the groups that have an edit, its name comes first because editCt takes the first entry; the
// button follows. Swapping them would send read-only flags and colours to the button.
QStringList empresa() { return nomesCt({"DBEdit20", "b_Empresa"}); }
QStringList local() { return nomesCt({"DBEdit13", "B_Local"}); }
QStringList especie() { return nomesCt({"DBEdit15", "B_Especie"}); }
QStringList numero() { return nomesCt({"DBEdit1"}); }
QStringList fornecedor() { return nomesCt({"DBEdit2", "b_Fornecedor"}); }
QStringList contrato() { return nomesCt({"DBEdit18", "B_Contrato"}); }
QStringList documento() { return nomesCt({"dbdtDocumento", "b_Matricula"}); }
QStringList emissao() { return nomesCt({"DBDateEdit1"}); }
QStringList vencimentoOriginal() { return nomesCt({"DBDateEdit2"}); }
QStringList vencimento() { return nomesCt({"DBDateEdit3"}); }
QStringList moeda() { return nomesCt({"DBEdit4", "b_indice"}); }
QStringList valor() { return nomesCt({"DBEdit7"}); }
QStringList desconto() { return nomesCt({"AdrockDBCalcEdit4", "DBComboBox1", "DBDateEdit4"}); }
QStringList encargos()
{
    return nomesCt({"dbMultaPerc", "dbMoraPerc", "DBEdit12", "DBEdit8", "DBEdit9", "DBEdit16", "DBEdit14", "dbEdtTaxaBoleto"});
}
QStringList banco() { return nomesCt({"DBEdit10", "b_Banco", "DBEdit11"}); }
QStringList memos() { return nomesCt({"edmObservacao", "edmObservacaoPagEletronico"}); }
// Each button has a menu item for the same command, and both must be closed to block it.
QStringList custo() { return nomesCt({"b_adiciona", "b_modifica", "b_exclui", "Adiciona1", "Modifica1", "Exclui1"}); }
QStringList modalidade() { return nomesCt({"SpeedButton1", "SpeedButton2", "SpeedButton3"}); }
QStringList ocorrencia() { return nomesCt({"b_add_ocorrencia", "b_del_ocorrencia"}); }
} // namespace grupoTitulo

QString botaoOrigem(int posicao) { return kOrigemCt + QLatin1Char('_') + QString::number(posicao); }

QString containerControleTitulo(const QString& c)
{
    using namespace grupoTitulo;
    if ((empresa() + local() + especie() + numero() + fornecedor() + contrato() + documento()).contains(c) || c == kOrigemCt)
        return kPainelCabecalho;
    if ((emissao() + vencimentoOriginal() + vencimento() + moeda() + valor() + desconto() + encargos() + banco() + memos()).contains(c))
        return QStringLiteral("TabSheet1");
    // The group also holds menu items, which do not sit on the tab; the prefix test leaves them
    // without a container.
    if (custo().contains(c) && c.startsWith(QLatin1String("b_")))
        return QStringLiteral("TabSheet2");
    if (modalidade().contains(c))
        return QStringLiteral("TabSheet4");
    if (ocorrencia().contains(c))
        return QStringLiteral("TabSheet5");
    if (c == QLatin1String("DBGridAnexos"))
        return QStringLiteral("tabAnexos");
    return {};
}

// The attachments tab is not in the list, so the working-capital rule leaves the attachment grid
// as it was.
QStringList abasCapitalGiro()
{
    return {kPainelCabecalho, QStringLiteral("TabSheet1"), QStringLiteral("TabSheet2"), QStringLiteral("TabSheet4"),
            QStringLiteral("TabSheet5")};
}

// Steps 1 to 3. Step 4 later rewrites several of these controls, but when ativaOuDesativa is set
// it leaves kind, supplier, due dates, amount and discount alone, so what is decided for them here
// still stands after it.
ControlesTitulo regrasInsercaoAprovacao(const EntradaControlesTitulo& e)
{
    using namespace grupoTitulo;
    AcoesCt a;
    ControlesTitulo r;
    r.alteraDistribuicao = e.alteraDistribuicao;
    const bool previsao = e.origem == QLatin1String("P");
    // 1. insert
    if (e.estado == EstadoCt::Insercao) {
        // Inside an invoice, or for a forecast coming from the contract registration, the origin
        // is already fixed, so its group is not opened here.
        if (!e.contextoNota && !(previsao && e.cadastroContrato))
            a.habilita(kOrigemCt, true);
        a.habilita(empresa() + especie() + numero() + vencimentoOriginal() + vencimento() + moeda() + valor() + fornecedor(), true);
        abaNotaPorOrigem(a, e.origem);
    }
    // 2. approval, when the configuration asks for it
    else if (e.aprovacaoPagamento == 1) {
        // Any other code, the empty one included, counts as not approved and opens the fields.
        const bool aprovado = umaDeCt(e.situacaoAprovacao, {"A", "V"});
        if (!aprovado) {
            if (!e.contextoNota)
                a.habilita(kOrigemCt, true);
            a.habilita(especie() + numero() + vencimentoOriginal() + vencimento() + moeda() + valor() + fornecedor() + desconto(), true);
            a.estado({QStringLiteral("DBComboBox1")}, EstadoCampo::Aberto);
            abaNotaPorOrigem(a, e.origem);
            regraEmpresaCt(a, e);
        } else if (!previsao) {
            // Approved and not a forecast: what was approved is closed, while the number and both
            // memos stay open.
            a.habilita(local() + especie() + moeda() + valor() + fornecedor() + emissao() + vencimentoOriginal() + vencimento(), false);
            if (!e.contextoNota)
                a.habilita(kOrigemCt, false);
            a.habilita(numero(), true);
            a.visivel(kAbaNotaCt, true);
            a.leitura(memos(), false);
            a.habilita(desconto(), false);
            a.estado({QStringLiteral("DBComboBox1")}, EstadoCampo::Bloqueado);
            regraEmpresaCt(a, e);
        } else {
            // An approved forecast keeps its main fields open; its origin may change only when it
            // did not come from the contract registration.
            if (!e.contextoNota)
                a.habilita(kOrigemCt, !e.cadastroContrato);
            a.habilita(especie() + numero() + vencimentoOriginal() + vencimento() + moeda() + valor(), true);
            a.visivel(kAbaNotaCt, false);
            regraEmpresaCt(a, e);
        }
        // The permission is optional: without a value the input's own flag is kept. The result
        // goes back to the caller as well, because step 4 needs it to decide on the cost buttons.
        if (aprovado && e.alterarDistribuicao) {
            r.alteraDistribuicao = *e.alterarDistribuicao != 0;
            a.habilita(custo(), r.alteraDistribuicao);
        }
    }
    // 3. an integrated title
    if (e.integrado && !e.contextoNota)
        a.habilita(kOrigemCt, true);
    r.acoes = std::move(a.lista);
    return r;
}

// Step 4. The activating branch opens its fields and returns; the other closes them and lets
// alteraTituloPagar reopen the main ones.
AcoesTela AtivaDesativaControle(const EntradaControlesTitulo& e, bool alteraDistribuicao)
{
    using namespace grupoTitulo;
    AcoesCt a;
    if (e.ativaOuDesativa) {
        regraEmpresaCt(a, e);
        a.habilita(local(), true);
        if (!e.contextoNota) {
            a.habilita(kOrigemCt, true);
            a.visivel(QStringLiteral("B_Novo"), true).habilita(QStringLiteral("Novo1"), true);
        }
        a.habilita(QStringList{kParcelaCt} + custo() + moeda() + encargos() + banco() + ocorrencia() + numero(), true);
        a.habilita(QStringList{QStringLiteral("b_Matricula"), QStringLiteral("DBGridAnexos")}, true);
        a.leitura(memos(), false);
        // A member of a local object is not moved implicitly on return, so without std::move the
        // list would be copied.
        return std::move(a.lista);
    }
    a.habilita(local(), false);
    if (!e.contextoNota)
        a.habilita(kOrigemCt, false);
    // The instalment button stays open even when the rest of the title is closed.
    a.habilita(kParcelaCt, true);
    // When the distribution may change, the cost buttons keep the state of the earlier steps; the
    // next line closes the menu items in both cases.
    if (!alteraDistribuicao)
        a.habilita(custo(), false);
    a.habilita(nomesCt({"B_Novo", "Novo1", "Adiciona1", "Modifica1", "Exclui1"}), false);
    a.habilita(moeda() + encargos() + banco(), false);
    regraEmpresaCt(a, e);
    const bool altera = e.alteraTituloPagar != 0;
    a.habilita(especie() + fornecedor() + vencimentoOriginal() + vencimento() + valor() + desconto() + numero(), altera);
    a.habilita(QStringLiteral("b_Matricula"), altera);
    // The issue date is only ever closed here. With altera true it keeps its earlier state, and
    // step 21 decides on it last.
    if (!altera)
        a.habilita(emissao(), false);
    a.estado({QStringLiteral("DBComboBox1")}, altera ? EstadoCampo::Aberto : EstadoCampo::Bloqueado);
    a.leitura({QStringLiteral("edmObservacao")}, !altera);
    // Read-only whatever altera says; the payroll rule of step 10 lifts this again.
    a.leitura({QStringLiteral("edmObservacaoPagEletronico")}, true);
    return std::move(a.lista);
}

AcoesTela regrasAtivacao(const EntradaControlesTitulo& e, bool alteraDistribuicao, const AcoesTela& antes)
{
    using namespace grupoTitulo;
    AcoesCt a;
    // 4.
    a.junta(AtivaDesativaControle(e, alteraDistribuicao));
    // 5. billing method C
    if (e.metodoC) {
        // A saved record number is what marks the title as integrated here.
        const bool integrado = !e.recnoDataflexGravado.isEmpty();
        if (integrado) {
            a.habilita(local() + fornecedor(), true);
            a.estado({editCt(fornecedor())}, EstadoCampo::Aberto);
        }
        if (e.editando()) {
            // An integrated title keeps the location open. Otherwise it depends on the days left
            // when editing: with 2 days to the original due date it is open, with 1 or fewer it is
            // closed.
            if (integrado)
                a.habilita(local(), true);
            else if (e.estado == EstadoCt::Edicao)
                a.habilita(local(), e.diasAteVencimentoOriginal > 1);
            // Placed after the day count so that it can reopen the location it has just closed.
            if (e.estado == EstadoCt::Edicao && (e.tituloLista == 1 || e.situacaoAprovacaoGravada == QLatin1String("N")))
                a.habilita(local(), true);
        }
    }
    // 6. no currency change once paid
    AcoesTela ate = antes;
    // The replay needs the earlier steps and the actions just added, since this function returns
    // only its own part.
    ate.insert(ate.end(), a.lista.begin(), a.lista.end());
    SimuladoCt s;
    s.aplica(ate);
    // Runs only if the currency is still enabled, so a currency closed by step 4 is not reopened.
    // With payments in the history, the edit and its button are both disabled.
    if (s.ligado(s.habilitado, editCt(moeda()), true))
        a.estado(moeda(), e.historicoComBaixas ? EstadoCampo::DesabilitadoFaceBotao : EstadoCampo::Aberto);
    // 7. a new title's company is open whatever the company rule said
    if (e.estado == EstadoCt::Insercao)
        a.habilita(empresa(), true).leitura({editCt(empresa())}, false);
    return std::move(a.lista);
}

AcoesTela regrasOrigem(const EntradaControlesTitulo& e)
{
    using namespace grupoTitulo;
    AcoesCt a;
    // 9. origin buttons
    if (e.origem != QLatin1String("O"))
        a.habilita(botaoOrigem(posicaoOrigem(e.academico, "O")), false);
    else
        a.habilita(kOrigemCt, false);
    // "L" cannot be chosen while editing: position 7 in the academic layout, 6 otherwise.
    if (e.editando())
        a.habilita(botaoOrigem(posicaoOrigem(e.academico, "L")), false);
    // 10. payroll: only the electronic-payment observation
    if (e.origem == QLatin1String("L")) {
        a.habilita(numero() + fornecedor() + local() + especie() + contrato() + empresa() + moeda() + valor() + encargos() + banco()
                       + documento() + emissao() + vencimentoOriginal() + vencimento() + desconto(),
                   false);
        a.habilita(QStringList{QStringLiteral("edmObservacao"), kOrigemCt}, false);
        // Both flags are needed, because step 4 may have left this memo read-only and enabling
        // alone would not make it editable.
        a.habilita(QStringLiteral("edmObservacaoPagEletronico"), true).leitura({QStringLiteral("edmObservacaoPagEletronico")}, false);
    }
    return std::move(a.lista);
}

// Step 14: with the list visible and origin "D" or "P", only position 3 of positions 0 to 6 stays
// enabled. In other cases it returns no actions, so the buttons keep their state.
AcoesTela desabilita_origem_avulso(const EntradaControlesTitulo& e)
{
    AcoesCt a;
    if (!e.listaVisivel || !umaDeCt(e.origem, {"D", "P"}))
        return {};
    for (int i = 0; i < kBotoesPosicionais; ++i)
        a.habilita(botaoOrigem(i), i == 3);
    return std::move(a.lista);
}

// Step 17: reopens a forecast being edited whose approval is "N" or "V". It has to follow step 15,
// which disables the same edits and the origin group when the title is changed from the list.
AcoesTela habilita_origem_previsao(const EntradaControlesTitulo& e)
{
    using namespace grupoTitulo;
    AcoesCt a;
    if (e.estado != EstadoCt::Edicao || e.origem != QLatin1String("P") || !umaDeCt(e.situacaoAprovacao, {"N", "V"}))
        return {};
    const QStringList campos = QStringList{editCt(vencimentoOriginal()), editCt(vencimento()), editCt(valor()), editCt(numero()),
                                           editCt(especie())};
    a.habilita(campos, true).estado(campos, EstadoCampo::Aberto);
    // The field list above holds edits only, so the kind's button needs its own action.
    a.habilita(QStringLiteral("B_Especie"), true);
    a.habilita(memos(), true).leitura(memos(), false);
    a.habilita(custo(), true);
    a.habilita(kOrigemCt, true);
    // Position 3 is open, and with the contract registration also 0 and 1. The group was enabled
    // just before, since a button counts as editable only together with its group.
    for (int i = 0; i < kBotoesPosicionais; ++i)
        a.habilita(botaoOrigem(i), i == 3 || (e.cadastroContrato && i <= 1));
    return std::move(a.lista);
}

AcoesTela regrasBloqueio(const EntradaControlesTitulo& e)
{
    using namespace grupoTitulo;
    AcoesCt a;
    // 12.
    a.habilita(botaoOrigem(2), e.adiantamentoFornecedor);
    // 13. an advance makes no instalments
    if (e.origem == QLatin1String("A"))
        a.habilita(QStringList{kOrigemCt, kParcelaCt} + fornecedor(), false);
    // 14.
    a.junta(desabilita_origem_avulso(e));
    // 15. changed from the list: its identity stays
    if (e.estado == EstadoCt::Edicao && e.listaVisivel) {
        a.habilita(empresa() + especie() + numero() + fornecedor() + vencimentoOriginal() + vencimento() + moeda() + valor(), false);
        a.habilita(nomesCt({"DBEdit11", "AdrockDBCalcEdit4", "DBDateEdit4"}) + QStringList{kOrigemCt}, false);
    }
    // 16. a closed invoice or a tax-generated title
    if (e.notaEntradaFechada || e.tributacaoEntrada) {
        // Everything is closed first and the exceptions follow; in the other order the container
        // actions would wipe them out. Menu items and the instalment button have no container and
        // are therefore named.
        a.controles(kPainelCabecalho, false).controles(kPaginas, false);
        a.habilita(nomesCt({"b_modifica", "Modifica1", "SpeedButton2"}), true);
        a.habilita(nomesCt({"b_adiciona", "Adiciona1", "b_exclui", "Exclui1", "SpeedButton3"}) + QStringList{kParcelaCt}, false);
        // When both flags are set, the closed invoice wins and the openings of the other branch
        // are not applied. The discount edit is named because the container action only made it
        // read-only.
        if (e.notaEntradaFechada) {
            a.habilita(nomesCt({"AdrockDBCalcEdit4", "DBComboBox1"}), false);
        } else {
            // The container action disabled the memos and step 4 may have made them read-only, so
            // both flags are reset.
            a.habilita(memos(), true).leitura(memos(), false);
            a.habilita(QStringLiteral("SpeedButton3"), true);
            a.controles(QStringLiteral("TabSheet5"), true);
            // The container action in the replay reaches the controls on a tab, not the tab
            // itself, so the tab is enabled by name.
            a.habilita(QStringList{QStringLiteral("TabSheet5")} + ocorrencia(), true);
        }
    }
    // 17.
    a.junta(habilita_origem_previsao(e));
    return std::move(a.lista);
}

AcoesTela regrasFinais(const EntradaControlesTitulo& e, const AcoesTela& antes)
{
    using namespace grupoTitulo;
    AcoesCt a;
    // a contract title (a contract-registration forecast too) is not followed by a new one
    if (e.origem == QLatin1String("T") || (e.origem == QLatin1String("P") && e.cadastroContrato)) {
        // Step 4 may have shown and enabled these, so they are hidden as well as disabled.
        a.visivel(QStringLiteral("B_Novo"), false).habilita(QStringLiteral("B_Novo"), false);
        a.visivel(QStringLiteral("Novo1"), false).habilita(QStringLiteral("Novo1"), false);
    }
    // 18.
    if (e.origem == QLatin1String("M"))
        a.habilita(empresa() + fornecedor(), false);
    // 19. colours by state
    AcoesTela ate = antes;
    // Includes step 18, so that an "M" title gets its company and supplier in the disabled colour.
    ate.insert(ate.end(), a.lista.begin(), a.lista.end());
    SimuladoCt s;
    s.aplica(ate);
    // Only the enabled flag decides: a read-only but enabled edit still gets Aberto. An edit no
    // action touched counts as enabled.
    for (const QStringList& g : {empresa(), especie(), numero(), emissao(), vencimentoOriginal(), vencimento(), valor(), fornecedor(), moeda()}) {
        const QString c = editCt(g);
        a.estado({c}, s.ligado(s.habilitado, c, true) ? EstadoCampo::Aberto : EstadoCampo::DesabilitadoFaceBotao);
    }
    // 20. working capital: only the due date
    if (e.capitalGiro) {
        for (const QString& c : abasCapitalGiro())
            a.edicao(c, false);
        // The tabs went read-only just before, so the due date must be released afterwards. This
        // lifts read-only only; a due date disabled by an earlier step stays disabled.
        a.edicaoUm(editCt(vencimento()), true).edicaoUm(editCt(vencimentoOriginal()), false);
    }
    // 21.
    a.estado(emissao(), e.dataEmissaoEditavel ? EstadoCampo::Aberto : EstadoCampo::DesabilitadoFaceBotao);
    return std::move(a.lista);
}

// Runs all steps in order. The approval step settles alteraDistribuicao before the activation step
// reads it, and the two groups that replay earlier actions receive the list joined so far.
ControlesTitulo controlesTitulo(const EntradaControlesTitulo& e)
{
    ControlesTitulo r = regrasInsercaoAprovacao(e);
    // The rule groups return lists of their own, so appending to r.acoes does not read from the
    // list that is growing.
    const auto junta = [&r](const AcoesTela& outras) { r.acoes.insert(r.acoes.end(), outras.begin(), outras.end()); };
    junta(regrasAtivacao(e, r.alteraDistribuicao, r.acoes));
    junta(regrasOrigem(e));
    junta(regrasBloqueio(e));
    junta(regrasFinais(e, r.acoes));
    return r;
}

// Answers from the action list alone, without the form. A control no action touched counts as
// enabled and not read-only, and therefore editable.
bool controleEditavel(const AcoesTela& acoes, const QString& controle)
{
    SimuladoCt s;
    s.aplica(acoes);
    bool ok = s.ligado(s.habilitado, controle, true) && !s.ligado(s.leitura, controle, false);
    // an origin button also needs its group
    if (controle.startsWith(kOrigemCt + QLatin1Char('_')))
        ok = ok && s.ligado(s.habilitado, kOrigemCt, true);
    return ok;
}

bool controleVisivel(const AcoesTela& acoes, const QString& controle)
{
    SimuladoCt s;
    s.aplica(acoes);
    return s.ligado(s.visivel, controle, true);
}

// Opens the header, the first tab and the origin buttons again, so that rules applied afterwards
// start from open controls. Cost, modality and occurrence buttons are not part of it.
AcoesTela reabilitaControlesTitulo(bool academico)
{
    using namespace grupoTitulo;
    AcoesCt a;
    a.controles(kPainelCabecalho, true).controles(QStringLiteral("TabSheet1"), true);
    const QStringList todos = empresa() + local() + especie() + numero() + fornecedor() + contrato() + documento() + emissao()
                              + vencimentoOriginal() + vencimento() + moeda() + valor() + desconto() + encargos() + banco() + memos();
    a.habilita(todos, true);
    QStringList edits;
    // The read-only flag is lifted on single-line edits and memos; buttons and the discount type
    // are left out.
    for (const QString& c : todos)
        if (textoUmaLinha(c) || c.startsWith(QLatin1String("edm")))
            edits << c;
    a.leitura(edits, false);
    a.habilita(kOrigemCt, true);
    // The academic layout has an eighth button, at position 7, which the seven-position rules do
    // not reach.
    for (int i = 0; i < (academico ? 8 : 7); ++i)
        a.habilita(botaoOrigem(i), true);
    return std::move(a.lista);
}

} // namespace kavro::payables
