/*
 * Keeps the payable title's detail screen in step with its chosen origin. Free functions build the
 * origin list and show or focus controls by the stored letter, while click works by item index and
 * may ask whether the listed invoices go. A Yes only notes the title's key in pendente_; aoGravar
 * later runs the two statements with it, and concluiGravacao or descarta clears it. enter has to
 * run before click, since a No hands back the index it stored.
 */
#include "payables/OrigemTituloPagar.h"

#include "core/U_KAVRO_Consultas.h"
#include "payables/CabecalhoTituloPagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::payables {

namespace {

db::Field& campoOrigem(db::Query& t, const char* nome) { return t.fieldByName(QLatin1String(nome)); }

void corPorEstado(ITelaTituloDetalhe& tela, const QString& controle)
{
    tela.colore(controle, tela.habilitado(controle) ? CorControle::Branco : CorControle::FaceBotao);
}

} // namespace

ItensOrigem itensOrigem(bool academico)
{
    // The two lists pair by position, so an addition has to go into both at the same place.
    // Acadêmico enters at index 5 and moves Conversão from 5 to 6, while indexes 0 to 2, which
    // click tests as numbers, stay put.
    ItensOrigem o;
    o.itens = QStringList{QStringLiteral("Notas de Entradas"), QStringLiteral("Contratos"), QStringLiteral("Adiantamento"),
                          QStringLiteral("Outras Despesas"), QStringLiteral("Previsões")};
    o.valores = QStringList{QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("P")};
    if (academico) {
        o.itens << QStringLiteral("Acadêmico");
        o.valores << QStringLiteral("C");
    }
    o.itens << QStringLiteral("Conversão") << QStringLiteral("Folha Pagamento");
    o.valores << QStringLiteral("O") << QStringLiteral("L");
    return o;
}

void regraEmpresa(ITelaTituloDetalhe& tela)
{
    const bool replicacao = db::convert::toFloat(core::valorConfiguracao("UTILIZA_REPLICACAO_DADOS")) == 1;
    tela.habilita(QStringLiteral("DBEdit20"), !replicacao);
    tela.somenteLeitura(QStringLiteral("DBEdit20"), replicacao);
    tela.habilita(QStringLiteral("b_Empresa"), !replicacao);
}

void origemChange(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& valor, bool cadastroContrato)
{
    const bool comNotas = valor == QLatin1String("M") || valor == QLatin1String("T") || valor == QLatin1String("A");
    tela.mostra(QStringLiteral("Label32"), comNotas);
    tela.mostra(QStringLiteral("TabSheetNotaEntrada"), comNotas);
    const bool semCambio = campoOrigem(titulo, "CONTRATO_CAMBIO").asFloat() == 0;
    const bool contrato = (valor == QLatin1String("T") || (valor == QLatin1String("P") && cadastroContrato)) && semCambio;
    for (const char* c : {"Label40", "DBEdit18", "B_Contrato"})
        tela.mostra(QLatin1String(c), contrato);
    const bool academico = valor == QLatin1String("C");
    for (const char* c : {"lblDocumento", "dbdtDocumento", "b_Matricula"})
        tela.mostra(QLatin1String(c), academico);
}

void origemExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& valor)
{
    // P does not move the focus, even when origemChange shows the contract fields for it.
    if (valor == QLatin1String("T") && campoOrigem(titulo, "CONTRATO_CAMBIO").asFloat() == 0)
        tela.foca(QStringLiteral("DBEdit18"));
}

std::optional<int> OrigemTituloPagar::click(db::Query& titulo, ITelaTituloDetalhe& tela, int indice, int notasListadas)
{
    const bool abaNotas = indice >= 0 && indice <= 2;
    tela.mostra(QStringLiteral("TabSheetNotaEntrada"), abaNotas);
    tela.habilita(QStringLiteral("DBEdit20"), !abaNotas);
    if (indice == 0 && titulo.editing())
        campoOrigem(titulo, "ORIGEM").setAsString(QStringLiteral("M"));
    // Runs after the index rule, so while editing the replication setting has the last word on
    // DBEdit20: at index 1 without replication it ends enabled.
    if (titulo.editing())
        regraEmpresa(tela);
    // The colours read the enabled state, so they have to follow the last habilita call.
    corPorEstado(tela, QStringLiteral("DBEdit2"));
    corPorEstado(tela, QStringLiteral("DBEdit20"));
    aplicaLocalCobranca(titulo, tela);
    // A negative index also leaves here, with no question asked.
    if (indice <= 2 || notasListadas <= 0)
        return std::nullopt;
    ui::Message m;
    m.kind = ui::MessageKind::Warning;
    m.text = QStringLiteral("As notas relacionadas ao título serão excluidas!\nConfirma a exclusão?");
    m.buttons = {ui::Button::Yes, ui::Button::No};
    if (ui::dialogs().show(m) == ui::Button::Yes) {
        pendente_ = campoOrigem(titulo, "SEQUENCIAL_TITULO_PAGAR").asFloat();
        return std::nullopt;
    }
    // A No leaves pendente_ as it was. Only the focus moves here; the caller has to set the group
    // back to the returned index.
    tela.foca(QStringLiteral("RG_Origem"));
    return oldOrigem;
}

void OrigemTituloPagar::aoGravar(bool exclusao)
{
    // A deleted title, or one with no noted key, gets neither statement.
    if (exclusao || !pendente_)
        return;
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "UPDATE /*PRG #4044*/ KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL"
            << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(*pendente_);
    q.execSql();
    db::Query v(QStringLiteral("Data_Base"));
    v.sql() << "DELETE /*PRG #4044*/ FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    v.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(*pendente_);
    v.execSql();
}

} // namespace kavro::payables
