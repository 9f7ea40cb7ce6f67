/*
 * Turns the checked rows of the list into a choice of events and sends the chosen one key by key.
 * selecaoManifestacao gathers keys, species and last-event texts in one pass, and
 * recusaSelecaoManifestacao and ofertaEventos judge that result without touching the list.
 * enviarManifestacao works from its own request and does not repeat those checks, so they have to
 * run before it.
 */
#include "inbound/sefaz/ManifestacaoDestinatario.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/IFiscalComponents.h"
#include "inbound/sefaz/SelecaoImportacao.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

const QString kDesacordo = QStringLiteral("DESACORDO");

// The NF-e component's event number and the history code of an NF-e event.
int numeroEventoNFe(int evento)
{
    // evConhecimento has no case of its own and takes the default, as does any other value.
    switch (evento) {
    case evConfirmacao: return edoc::manConfirmacao;
    case evDesconhecimento: return edoc::manDesconhecimento;
    case evOperacaoNaoRealizada: return edoc::manOperacaoNaoRealizada;
    default: return edoc::manCiencia;
    }
}

} // namespace

// Each text's position is its EventoManifestacao value, so the list and the enum must be reordered
// together.
QStringList eventosManifestacao()
{
    return {QStringLiteral("Conhecimento da Operação"), QStringLiteral("Confirmação da Operação"),
            QStringLiteral("Desconhecimento da Operação"), QStringLiteral("Operação não realizada"),
            QStringLiteral("Desacordo"), QStringLiteral("Cancelamento Desacordo")};
}

SelecaoManifestacao selecaoManifestacao(const db::Query& lista)
{
    SelecaoManifestacao s;
    // A closed list gives an empty selection, which recusaSelecaoManifestacao then refuses for
    // having no keys.
    if (!lista.active())
        return s;
    bool temReferencia = false;
    for (int r = 0; r < lista.recordCount(); ++r) {
        if (textoNaLinha(lista, r, QStringLiteral("check")) != QLatin1String("1"))
            continue;
        const QString especie = textoNaLinha(lista, r, QStringLiteral("especie")).toUpper();
        // Each row is compared with the checked row before it, and the flag is never lowered: NFE,
        // CTE, CTE is caught at the second row, although especie ends as CTE.
        if (!s.especie.isEmpty() && especie != s.especie)
            s.especiesMisturadas = true;
        s.especie = especie;
        s.chaves << textoNaLinha(lista, r, QStringLiteral("chave"));
        if (especie != QLatin1String("CTE"))
            continue;
        const QString texto = textoNaLinha(lista, r, QStringLiteral("MdeDescricao")).toUpper();
        if (!temReferencia) {
            if (!texto.isEmpty()) {
                s.referencia = texto;
                temReferencia = true;
            }
        } else if (texto != s.referencia && (s.referencia == kDesacordo || texto == kDesacordo)) {
            // Different texts count as mixed only when one of them is DESACORDO: DESACORDO
            // followed by an empty text is flagged, while two other differing texts are not.
            s.mdeMisturado = true;
        }
    }
    return s;
}

OfertaEventos ofertaEventos(const SelecaoManifestacao& selecao)
{
    OfertaEventos o;
    // Any species but CTE, an empty one included, gets the first four events, whose positions
    // still equal their enum values.
    if (selecao.especie != QLatin1String("CTE")) {
        o.eventos = eventosManifestacao().mid(0, 4);
        o.selecionado = evConhecimento;
        return o;
    }
    // The full list is kept because the chosen index is 4 or 5; a shortened list would shift it.
    // The lock leaves the user no other event.
    o.eventos = eventosManifestacao();
    o.selecionado = selecao.referencia == kDesacordo ? evCancelamentoDesacordo : evDesacordo;
    o.travado = true;
    return o;
}

QString recusaSelecaoManifestacao(const SelecaoManifestacao& s)
{
    // one kind of document per action: the kind decides the event sent for every key
    if (s.especiesMisturadas)
        return QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!");
    if (s.chaves.isEmpty() || s.chaves.size() > 50)
        return QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves.");
    if (s.especie == QLatin1String("CTE") && s.mdeMisturado)
        return QStringLiteral("As chaves selecionadas estão com situação MDe Diferentes. Por favor verifique!");
    return {};
}

void enviarManifestacao(const EnvioManifestacao& e, const ui::Progress& log, const std::function<void(int)>& progresso)
{
    edoc::exigeComponentesFiscais();
    const bool nfe = e.especie != QLatin1String("CTE");
    if (!nfe && e.evento == evCancelamentoDesacordo)
        return;   // nothing is sent for the cancellation
    for (int i = 0; i < e.chaves.size(); ++i) {
        const QString chave = e.chaves[i].trimmed();
        if (chave.isEmpty())
            continue;
        // Reports the position in the full list before sending: with the second of three keys
        // blank, it receives 0 and then 2.
        if (progresso)
            progresso(i);
        // Read anew for each key, so every event carries its own time.
        const QString dataHora = dataHoraEventoServidor();
        if (nfe) {
            // The justification goes out with these two events only; for the others an empty text
            // is sent even if one was typed.
            const bool justifica = e.evento == evDesconhecimento || e.evento == evOperacaoNaoRealizada;
            log(QStringLiteral("Chave: ") + chave, CorMensagem::Preto);
            log(QStringLiteral("Enviando MDe a Sefaz..."), CorMensagem::Azul);
            const auto componente = edoc::criarSpdNFe(int(e.codigoEmpresa));
            const int numero = numeroEventoNFe(e.evento);
            const QString resposta = componente->EnviarManifestacaoDestinatario(
                numero, chave, componente->CNPJ(), justifica ? e.justificativa : QString(), dataHora, 1,
                edoc::buscarFusoHorario(componente->UF()), QStringLiteral("91"));
            const core::TRetornoManager r = core::lerRetornoSefaz(resposta);
            const QString linha = QStringLiteral("Manifesto da Chave ") + chave + QStringLiteral(" - ") + r.descricaoSituacao + QLatin1Char('!');
            // Only 135 and 573 write history, with the whole reply, and a green line. Any other
            // situation leaves no history, and the loop goes on to the next key.
            if (r.situacao == QLatin1String("135") || r.situacao == QLatin1String("573")) {
                gravaHistoricoManifesto(chave, QString::number(numero), resposta);
                log(linha, CorMensagem::Verde);
            } else {
                log(linha, CorMensagem::Vermelho);
            }
        } else {
            // The event number no longer matters here: whatever is not the cancellation sends the
            // disagreement. The time zone is appended to the date and time, whereas the NF-e call
            // takes it as a separate argument.
            const auto componente = edoc::criarSpdCTe(int(e.codigoEmpresa));
            const QString resposta = componente->EnviarDesacordo(chave, dataHora + edoc::buscarFusoHorario(componente->UF()),
                                                                 e.justificativa, QStringLiteral("01"));
            const core::TRetornoManager r = core::lerRetornoEventoCTe(resposta);
            const QString linha = QStringLiteral("Manifesto da Chave ") + chave + QStringLiteral(" - ") + r.descricaoSituacao + QLatin1Char('!');
            // The accepted pair differs from the NF-e one, and the history code is the fixed "X"
            // instead of an event number.
            if (r.situacao == QLatin1String("135") || r.situacao == QLatin1String("631")) {
                gravaHistoricoManifesto(chave, QStringLiteral("X"), resposta);
                log(linha, CorMensagem::Verde);
            } else {
                log(linha, CorMensagem::Vermelho);
            }
        }
    }
}

} // namespace kavro::inbound
