/*
 * Decides whether an invoice uses automatic entry taxes, and writes the ICMS, IPI and PIS/COFINS
 * rules found for an item into its row. configuraImpostoEntradaAutomatico answers the switch
 * together with the initial locks; aplicaRegrasImpostoItem then looks up each rule in turn and
 * hands it to the matching aplicaRegra function. Those functions read the rule by position, write
 * the columns through the IAlvoRegrasImposto handlers and answer control states. The controls
 * themselves are not touched here: the caller applies the returned EstadosRegra in order.
 */
#include "inbound/tributos/RegrasImpostoAutomaticoItem.h"

#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <functional>

namespace kavro::inbound {
namespace {

// "> 0" of a rule element: a Null or a text that is no number fails.
bool maiorQueZero(const TRetornaRegra& r, size_t i)
{
    // A rule shorter than expected counts its absent elements as not given, so callers may test a
    // position without checking the size.
    if (i >= r.size() || r[i].isNull())
        return false;
    bool ok = false;
    const double v = r[i].toDouble(&ok);
    return ok && v > 0;
}

// Blank text counts as not given. Codes are tested this way because "00" is a valid content that a
// "> 0" test would reject.
bool textoInformado(const TRetornaRegra& r, size_t i) { return i < r.size() && !r[i].isNull() && !r[i].toString().trimmed().isEmpty(); }

QVariant elemento(const TRetornaRegra& r, size_t i) { return i < r.size() ? r[i] : QVariant(); }

// A credit flag: the integer of the element's text, 0 when it is none.
int flagCredito(const TRetornaRegra& r, size_t i)
{
    // Text such as "1.5" is no integer and gives 0 as well.
    bool ok = false;
    const int v = elemento(r, i).toString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void poe(db::Query& item, const char* campo, const QVariant& valor) { item.fieldByName(QString::fromLatin1(campo)).setValue(valor); }

// Aberto is answered explicitly, so a control locked beforehand can open again when the rule
// brings no value for it.
EstadoCampo trava(bool condicao) { return condicao ? EstadoCampo::Bloqueado : EstadoCampo::Aberto; }

// Enter, set, exit: the enter handler keeps the old value, the field takes the rule's, the exit runs.
void entraPoeSai(IAlvoRegrasImposto& alvo, const char* edit, const char* campo, const QVariant& valor)
{
    // entra must come before the write: afterwards the handler would remember the rule's value as
    // the old one, and an exit that compares the two would see no change.
    alvo.entra(QString::fromLatin1(edit));
    poe(alvo.item(), campo, valor);
    alvo.sai(QString::fromLatin1(edit));
}

// As entraPoeSai but without the enter handler, so no old value is remembered before the write.
void poeSai(IAlvoRegrasImposto& alvo, const char* edit, const char* campo, const QVariant& valor)
{
    poe(alvo.item(), campo, valor);
    alvo.sai(QString::fromLatin1(edit));
}

// A credit flag always written; a positive one recomputes the unit cost and disables its box.
void credito(IAlvoRegrasImposto& alvo, EstadosRegra& estados, const TRetornaRegra& r, size_t i, const char* campo, const char* caixa)
{
    // A flag of 0 is written too, which replaces a credit left in the row, but it adds no state
    // for the box. The flag goes into the row before valorUnitario so that the cost is recomputed
    // with it in place.
    const int flag = flagCredito(r, i);
    poe(alvo.item(), campo, flag);
    if (flag > 0) {
        alvo.valorUnitario();
        estados.emplace_back(QString::fromLatin1(caixa), EstadoCampo::Bloqueado);
    }
}

void travaPar(EstadosRegra& estados, bool condicao, const char* edit, const char* botao)
{
    estados.emplace_back(QString::fromLatin1(edit), trava(condicao));
    if (botao)
        estados.emplace_back(QString::fromLatin1(botao), trava(condicao));
}

} // namespace

// Drives both the locking and the clearing, so a column added here takes part in both. The
// aplicaRegra functions name their columns and controls on their own, so a renamed control has to
// be changed there too. CREDITO_PRESUMIDO_PIS_COFINS is locked and cleared through this table,
// while none of the three rules writes it.
const std::vector<CampoRegraImposto>& camposRegraImposto()
{
    static const std::vector<CampoRegraImposto> campos{
        {"CODIGO_NATUREZA_OPERACAO", "DBEdit18", "b_cfop", "DESCRICAO_NATUREZA_OPERACAO"},
        {"CODIGO_SITUACAO_TRIBUTARIA", "DBEdit20", "b_STributaria", "DESCRICAO_SITUACAO_TRIBUTARIA"},
        {"ICMS", "DBEdit4", nullptr, nullptr},
        {"REDUCAO_ICMS", "DBEdit16", nullptr, nullptr},
        {"ICMS_DIFERIDO", "edtIcmsDiferido", nullptr, nullptr},
        {"DIFERENCIAL_ALIQUOTA", "DBEdit45", nullptr, nullptr},
        {"ALIQUOTA_ICMS_INTERNO", "DBEdit37", nullptr, nullptr},
        {"ALIQUOTA_REDUCAO_ICMS_ST", "DbEdtAliquotaRedAproveitamentoICMSST", nullptr, nullptr},
        {"ALIQUOTA_ICMS_ST", "DbEdtAliquotaAproveitamentoICMSST", nullptr, nullptr},
        {"ALIQUOTA_ESTADO_ORIGEM", "Edt_AliquotaEstadoOrigem", nullptr, nullptr},
        {"FORMATO_ICMS_ST_RETIDO", "DBLCBFormatoICMSST", nullptr, nullptr},
        {"SITUACAO_TRIBUTARIA_IPI", "DBEdit38", "SpeedButton11", "DESCRICAO_SITUACAO_TRIBUTARIA_IPI"},
        {"IPI", "DBEdit5", nullptr, nullptr},
        {"CODIGO_BASE_CREDITO", "DBEdit49", "b_base_credito", "DESCRICAO_BASE_CREDITO"},
        {"CODIGO_TIPO_CREDITO", "DBEdit50", "b_tipo_credito", "DESCRICAO_TIPO_CREDITO"},
        {"SITUACAO_TRIBUTARIA_PIS", "DBEdit51", "b_sit_pis_cofins", "DESCRICAO_SITUACAO_TRIBUTARIA_PIS"},
        {"ALIQUOTA_PERCENTUAL_PIS", "DBEdit53", nullptr, nullptr},
        {"ALIQUOTA_PERCENTUAL_COFINS", "DBEdit54", nullptr, nullptr},
        {"CREDITO_PRESUMIDO_PIS_COFINS", "DBEdit55", nullptr, nullptr},
    };
    return campos;
}

// Kept apart from the field table because limpaTributacaoAutomatica leaves these boxes alone.
const QStringList& caixasCreditoRegra()
{
    static const QStringList caixas{QStringLiteral("cbIcms"), QStringLiteral("cbIpi"),    QStringLiteral("cbPis"),
                                    QStringLiteral("cbCofins"), QStringLiteral("CBICMSST"), QStringLiteral("cbxDifAliquota")};
    return caixas;
}

// Not derivable from camposRegraImposto: DBText13 is here without being a rule-driven edit, and
// the DBLCBFormatoICMSST combo is left out.
const QStringList& controlesCorRegra()
{
    static const QStringList nomes{
        QStringLiteral("DBEdit18"), QStringLiteral("DBEdit20"), QStringLiteral("DBEdit4"), QStringLiteral("DBEdit16"),
        QStringLiteral("edtIcmsDiferido"), QStringLiteral("DBEdit45"), QStringLiteral("DBEdit37"),
        QStringLiteral("DbEdtAliquotaRedAproveitamentoICMSST"), QStringLiteral("DbEdtAliquotaAproveitamentoICMSST"),
        QStringLiteral("DBEdit38"), QStringLiteral("DBText13"), QStringLiteral("DBEdit5"), QStringLiteral("DBEdit49"),
        QStringLiteral("DBEdit50"), QStringLiteral("DBEdit51"), QStringLiteral("DBEdit53"), QStringLiteral("DBEdit54"),
        QStringLiteral("DBEdit55"), QStringLiteral("Edt_AliquotaEstadoOrigem")};
    return nomes;
}

namespace {

// The table's 19 edits and 6 buttons give 25 entries; bloqueiaTributacaoAutomatica adds the six
// boxes, for 31.
EstadosRegra controlesRegraDesabilitados()
{
    EstadosRegra e;
    for (const CampoRegraImposto& c : camposRegraImposto()) {
        e.emplace_back(QString::fromLatin1(c.edit), EstadoCampo::Bloqueado);
        if (c.botao)
            e.emplace_back(QString::fromLatin1(c.botao), EstadoCampo::Bloqueado);
    }
    return e;
}

} // namespace

EstadosRegra bloqueiaTributacaoAutomatica()
{
    EstadosRegra e = controlesRegraDesabilitados();
    for (const QString& c : caixasCreditoRegra())
        e.emplace_back(c, EstadoCampo::Bloqueado);
    return e;
}

EstadosRegra limpaTributacaoAutomatica(db::Query& item)
{
    // Fields are cleared in the row directly, with no enter or exit handler run. A description
    // that is nullptr and a column the query does not carry are both skipped, so the item query
    // need not select them all.
    for (const CampoRegraImposto& c : camposRegraImposto())
        for (const char* campo : {c.campo, c.descricao})
            if (campo)
                if (db::Field* f = item.findField(QString::fromLatin1(campo)))
                    f->clear();
    return controlesRegraDesabilitados();
}

ImpostoAutomaticoItem configuraImpostoEntradaAutomatico(const db::Database& db, double categoria, const QDateTime& dataEntrada)
{
    ImpostoAutomaticoItem r;
    db::Query q(db);
    q.sql() << "SELECT DEVOLUCAO, IMPRIME_NOTA_DEVOLUCAO, NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA";
    q.paramByName("CODIGO_CATEGORIA").setAsFloat(categoria);
    q.open();
    // A category that is not found counts as no return and goes on to the configured switch. Any
    // value other than 0 ends here, with ativo false and no states.
    const int devolucao = q.eof() ? 0 : q.fieldByName("DEVOLUCAO").asInteger();
    if (devolucao != 0)
        return r;
    r.ativo = ImpostoEntradaAutomaticoAtivo();
    if (!r.ativo)
        return r;
    // Whole days are compared: with a start on the 10th at 14:00, an entry on the 10th at 08:00 is
    // already covered.
    r.inicio = InicioImpostoEntradaAutomatico().toDateTime().date();
    if (dataEntrada.date() < r.inicio) {
        // inicio stays filled although the switch goes off, so the caller can still read the start
        // day.
        r.ativo = false;
        return r;
    }
    r.botaoRegrasVisivel = true;
    r.estados = bloqueiaTributacaoAutomatica();
    return r;
}

// Reads elements 0, 8 to 11, 13 to 15 and 21 to 31. Positions belong to one tax: element 6 is the
// rate in the IPI rule but the credit base in the PIS/COFINS rule, so indexes cannot be shared
// between the three functions.
EstadosRegra aplicaRegraIcms(IAlvoRegrasImposto& alvo, const TRetornaRegra& r)
{
    EstadosRegra e;
    db::Query& item = alvo.item();
    // Without a positive identifier the row keeps the one it had.
    if (maiorQueZero(r, 0))
        poe(item, "ID_PARAMETRO_IMP_ENT_ICMS", r[0]);
    const bool cfop = maiorQueZero(r, 8);
    if (cfop)
        entraPoeSai(alvo, "DBEdit18", "CODIGO_NATUREZA_OPERACAO", r[8]);
    travaPar(e, cfop, "DBEdit18", "b_cfop");
    // The situation is a text code: "00" passes here and locks the edit, though its number is 0.
    const bool situacao = textoInformado(r, 9);
    if (situacao)
        entraPoeSai(alvo, "DBEdit20", "CODIGO_SITUACAO_TRIBUTARIA", r[9]);
    travaPar(e, situacao, "DBEdit20", "b_STributaria");
    const bool aliquota = maiorQueZero(r, 10);
    if (aliquota)
        entraPoeSai(alvo, "DBEdit4", "ICMS", r[10]);
    travaPar(e, aliquota, "DBEdit4", nullptr);
    // dadosCombustivel is called for two results: it loads the fuel data in the target and answers
    // the mixture index stored here. Both are in place before the recalculation at the end.
    if (alvo.tributacaoMonofasica())
        poe(item, "PERCENTUAL_INDICE_MISTURA", alvo.dadosCombustivel());
    const bool reducao = maiorQueZero(r, 11);
    if (reducao)
        entraPoeSai(alvo, "DBEdit16", "REDUCAO_ICMS", r[11]);
    travaPar(e, reducao, "DBEdit16", nullptr);
    // The deferral runs its exit without an enter, unlike the rates above.
    const bool diferimento = maiorQueZero(r, 15);
    if (diferimento)
        poeSai(alvo, "edtIcmsDiferido", "ICMS_DIFERIDO", r[15]);
    travaPar(e, diferimento, "edtIcmsDiferido", nullptr);
    // the differential's edit is only ever disabled here
    if (maiorQueZero(r, 21)) {
        poeSai(alvo, "DBEdit45", "DIFERENCIAL_ALIQUOTA", r[21]);
        e.emplace_back(QStringLiteral("DBEdit45"), EstadoCampo::Bloqueado);
    }
    // The two ST rates are written without running handlers, so nothing is recomputed at this
    // point.
    const bool reducaoSt = maiorQueZero(r, 14);
    if (reducaoSt)
        poe(item, "ALIQUOTA_REDUCAO_ICMS_ST", r[14]);
    travaPar(e, reducaoSt, "DbEdtAliquotaRedAproveitamentoICMSST", nullptr);
    const bool mva = maiorQueZero(r, 13);
    if (mva)
        poe(item, "ALIQUOTA_ICMS_ST", r[13]);
    travaPar(e, mva, "DbEdtAliquotaAproveitamentoICMSST", nullptr);
    // Credits follow the rates, so each valorUnitario runs with the rule's ICMS values already in
    // the row. With all three flags positive it runs three times.
    credito(alvo, e, r, 22, "CREDITA_ICMS", "cbIcms");
    credito(alvo, e, r, 23, "CREDITA_ICMS_ST", "CBICMSST");
    credito(alvo, e, r, 24, "CREDITA_DIFERENCIAL_ALIQUOTA", "cbxDifAliquota");
    // Written even when the rule has no format: the Null then replaces a format left in the row.
    // The close-up and the lock need an actual text.
    poe(item, "FORMATO_ICMS_ST_RETIDO", elemento(r, 25));
    if (textoInformado(r, 25)) {
        alvo.fechaFormatoIcmsSt();
        e.emplace_back(QStringLiteral("DBLCBFormatoICMSST"), EstadoCampo::Bloqueado);
    }
    // No Aberto is answered for this edit or the next: without a positive value the control keeps
    // the state it had.
    if (maiorQueZero(r, 26)) {
        poe(item, "ALIQUOTA_ESTADO_ORIGEM", r[26]);
        e.emplace_back(QStringLiteral("Edt_AliquotaEstadoOrigem"), EstadoCampo::Bloqueado);
    }
    if (maiorQueZero(r, 27)) {
        poe(item, "ALIQUOTA_ICMS_INTERNO", r[27]);
        e.emplace_back(QStringLiteral("DBEdit37"), EstadoCampo::Bloqueado);
    }
    // Plain columns: written when positive, with no handler run and no control state answered.
    const struct {
        size_t i;
        const char* campo;
    } adRem[] = {{28, "MOTREDADREM"}, {29, "ADREMICMSRETEN"}, {30, "ADREMICMSRET"}, {31, "PERCENTUAL_DESTINO"}};
    for (const auto& a : adRem)
        if (maiorQueZero(r, a.i))
            poe(item, a.campo, r[a.i]);
    // Comes last because elements 28 to 31 and the credit flags have to be in the row before the
    // single-phase values are worked out.
    if (alvo.tributacaoMonofasica())
        alvo.recalculaMonofasico();
    return e;
}

// Reads elements 0, 5, 6 and 12. The situation goes in before the rate, so the rate's handlers run
// with the new situation already in the row.
EstadosRegra aplicaRegraIpi(IAlvoRegrasImposto& alvo, const TRetornaRegra& r)
{
    EstadosRegra e;
    if (maiorQueZero(r, 0))
        poe(alvo.item(), "ID_PARAMETRO_IMP_ENT_IPI", r[0]);
    const bool situacao = textoInformado(r, 5);
    if (situacao)
        entraPoeSai(alvo, "DBEdit38", "SITUACAO_TRIBUTARIA_IPI", r[5]);
    travaPar(e, situacao, "DBEdit38", "SpeedButton11");
    const bool aliquota = maiorQueZero(r, 6);
    if (aliquota)
        entraPoeSai(alvo, "DBEdit5", "IPI", r[6]);
    travaPar(e, aliquota, "DBEdit5", nullptr);
    credito(alvo, e, r, 12, "CREDITA_IPI", "cbIpi");
    return e;
}

// Reads elements 0, 6 to 10, 17 and 18. The base and credit type are tested as numbers, the
// situation as text, so a base of 0 opens its edit while a situation "00" locks it.
EstadosRegra aplicaRegraPisCofins(IAlvoRegrasImposto& alvo, const TRetornaRegra& r)
{
    EstadosRegra e;
    if (maiorQueZero(r, 0))
        poe(alvo.item(), "ID_PARAMETRO_IMP_ENT_PISCOFINS", r[0]);
    const bool base = maiorQueZero(r, 6);
    if (base)
        poeSai(alvo, "DBEdit49", "CODIGO_BASE_CREDITO", r[6]);
    travaPar(e, base, "DBEdit49", "b_base_credito");
    const bool tipo = maiorQueZero(r, 7);
    if (tipo)
        poeSai(alvo, "DBEdit50", "CODIGO_TIPO_CREDITO", r[7]);
    travaPar(e, tipo, "DBEdit50", "b_tipo_credito");
    const bool situacao = textoInformado(r, 8);
    if (situacao)
        entraPoeSai(alvo, "DBEdit51", "SITUACAO_TRIBUTARIA_PIS", r[8]);
    travaPar(e, situacao, "DBEdit51", "b_sit_pis_cofins");
    const bool pis = maiorQueZero(r, 9);
    if (pis)
        entraPoeSai(alvo, "DBEdit53", "ALIQUOTA_PERCENTUAL_PIS", r[9]);
    travaPar(e, pis, "DBEdit53", nullptr);
    const bool cofins = maiorQueZero(r, 10);
    if (cofins)
        entraPoeSai(alvo, "DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS", r[10]);
    travaPar(e, cofins, "DBEdit54", nullptr);
    credito(alvo, e, r, 17, "CREDITA_PIS", "cbPis");
    credito(alvo, e, r, 18, "CREDITA_COFINS", "cbCofins");
    return e;
}

ResultadoRegrasItem aplicaRegrasImpostoItem(IAlvoRegrasImposto& alvo, const CriteriosRegrasItem& c)
{
    ResultadoRegrasItem res;
    // Runs one tax and answers whether to go on. A missing rule sets its flag and goes on; an
    // exception fills erro and stops. So with ICMS applied, IPI missing and PIS/COFINS failing,
    // the result holds the ICMS locks, faltaIpi and the PIS/COFINS message.
    const auto passo = [&](const char* prefixo, bool foco, bool& falta, const std::function<TRetornaRegra()>& busca,
                           EstadosRegra (*aplica)(IAlvoRegrasImposto&, const TRetornaRegra&)) {
        try {
            const TRetornaRegra regra = busca();
            if (!regraEncontrada(regra)) {
                falta = true;
                return true;
            }
            // The locks are added once the whole rule is through. When a handler raises midway,
            // the columns written so far stay in the row but that rule's locks are not answered.
            const EstadosRegra e = aplica(alvo, regra);
            res.estados.insert(res.estados.end(), e.begin(), e.end());
            return true;
        } catch (const std::exception& ex) {
            res.erro = QString::fromUtf8(prefixo) + QString::fromUtf8(ex.what());
            // True for the ICMS and PIS/COFINS steps, false for IPI.
            res.focoMaterial = foco;
            return false;
        }
    };
    if (!passo("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r", true, res.faltaIcms,
               [&] {
                   return BuscaRegraICMSEntrada(c.categoria, c.ufOrigem, c.ufDestino, c.natureza, c.enquadramento,
                                                c.idClassificacaoFiscal, c.dataEntrada);
               },
               &aplicaRegraIcms))
        return res;
    if (!passo("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r", false, res.faltaIpi,
               [&] { return BuscaRegraIPIEntrada(c.categoria, c.idClassificacaoFiscal, c.idEntidade, c.dataEntrada); },
               &aplicaRegraIpi))
        return res;
    // The answer is not needed: no step follows, and a failure is already in res.
    passo("Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada desse produto: \r", true, res.faltaPisCofins,
          [&] {
              return BuscaRegraPisCofinsEntrada(c.categoria, c.idClassificacaoFiscal, c.enquadramento, c.idEntidade, c.dataEntrada);
          },
          &aplicaRegraPisCofins);
    return res;
}

// A code outside 1 to 4 gives an empty text, not an error.
QString textoNaturezaEstabelecimento(int natureza)
{
    switch (natureza) {
    case 1: return QStringLiteral("Distribuidor");
    case 2: return QStringLiteral("Fabricante");
    case 3: return QStringLiteral("Operador Logístico");
    case 4: return QStringLiteral("Importador");
    default: return {};
    }
}

QString textoEnquadramentoEstabelecimento(int enquadramento)
{
    switch (enquadramento) {
    case 1: return QStringLiteral("Consumidor");
    case 2: return QStringLiteral("Simples Nacional");
    default: return {};
    }
}

} // namespace kavro::inbound
