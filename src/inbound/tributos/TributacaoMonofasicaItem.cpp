/*
 * Writes the per-unit ICMS of fuel items on the item row and answers which controls are open for
 * it. The default rates come first: carregaTributacaoMonofasica writes them by the situation's
 * two-digit suffix, and calculaIcmsMonofasico later reads the same fields back to get bases and
 * amounts, so it needs the rates already in place. The row is the only state the two share, and
 * both write it through escreveMono, which touches a field only when its number changes. The
 * control states and the check on changing the situation work from their arguments alone and never
 * touch the row.
 */
#include "inbound/tributos/TributacaoMonofasicaItem.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/ImpostosItemEntrada.h"
#include "inbound/tributos/U_KAVRO_Fiscal.h"

namespace kavro::inbound {
namespace {

// Skips a field the query lacks and one that already holds the value, so a recalculation that
// changes nothing leaves the row out of edit. A null field is still written when the value is 0,
// because null and 0 are kept apart here.
void escreveMono(db::Query& item, const char* campo, double valor)
{
    db::Field* f = item.findField(QString::fromLatin1(campo));
    if (!f || (!f->isNull() && f->asFloat() == valor))
        return;
    campos::edita(item);
    f->setValue(valor);
}

// The single-phase fields back to none.
void zeraMonofasico(db::Query& item)
{
    // ICMS, REDUCAO_ICMS, ICMS_DIFERIDO and the own base and amount are not in this list, so a
    // caller may write those before or after the reset. The rates that are listed must be written
    // after it.
    for (const char* c : {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET", "VICMSMONORET", "VICMSMONOOP",
                          "VICMSMONODIF", "PERCENTUAL_INDICE_MISTURA", "PERCENTUAL_DESTINO"})
        escreveMono(item, c, 0);
    // 9 stands for no reason here: it is also the value carregaTributacaoMonofasica starts from
    // and the one its query puts in place of a null.
    escreveMono(item, "MOTREDADREM", 9);
}

} // namespace

int sufixoSituacaoMonofasica(const QString& situacao)
{
    // The result is a number, so a situation ending in "02" gives 2 and the switches test 2; " 061
    // " gives 61, and a single character gives 0.
    const QString t = situacao.trimmed();
    return t.size() >= 2 ? t.right(2).toInt() : 0;
}

double sequencialProduto(const db::Database& db, double codigo_material)
{
    db::Query q(db);
    // Several products may share a material; the ordering makes the lowest sequence the one
    // answered each time.
    q.sql() << "SELECT SEQUENCIAL_PRODUTO FROM KAVRO_VEN.PRODUTO WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL ORDER BY SEQUENCIAL_PRODUTO";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigo_material);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
}

double quantidadeUnidadeTributavel(const QString& unidadeItem, const QString& unidadeTributavel, double quantidadeUnd,
                                   double quantidadeConversao)
{
    const QString item = unidadeItem.trimmed().toUpper();
    const QString tributavel = unidadeTributavel.trimmed().toUpper();
    // Tested before the conversions, so equal units take the entry quantity whatever they are, two
    // blank ones included.
    if (tributavel == item)
        return quantidadeConversao;
    // Only the converted pairs use this floor. With 2500 KG in stock, TON gives 2.5; with 3 KG, G
    // gives 3000; with -5 KG, both give 0.
    const double positiva = quantidadeUnd > 0 ? quantidadeUnd : 0;
    if (tributavel == QLatin1String("TON") && item == QLatin1String("KG"))
        return positiva / 1000;
    if (tributavel == QLatin1String("G") && item == QLatin1String("KG"))
        return positiva * 1000;
    if (tributavel == QLatin1String("KG") && item == QLatin1String("MC"))
        return positiva;
    // Units with no rule here pass the stock quantity through unconverted, a negative one too.
    return quantidadeUnd;
}

void calculaIcmsMonofasico(db::Query& item, double Q, int sufixo, const LiberacoesMonofasico& libera)
{
    // Reads the row at the moment of the call, so each formula sees what the lines above it have
    // just written, or the typed value where a release box kept them from writing. That is why the
    // base comes before the amount.
    const auto v = [&item](const char* c) { return campos::numero(item, c); };
    const auto grava = [&item](const char* c, double x) { escreveMono(item, c, x); };
    // These two go to 0 for every suffix, even one the switch does not know.
    grava("BASE_DIFERENCIAL_ALIQUOTA", 0);
    grava("VALOR_ICMS_DESTACADO_NFE", 0);
    switch (sufixo) {
    case 2:
        if (!libera.base)
            grava("BASE_CALCULO_ICMS", Q);
        // ICMS is an amount per unit here, not a percentage, hence no division by 100: 1000 units
        // at 1.25 give 1250.00.
        if (!libera.valor)
            grava("VALOR_ICMS_NFE", Redonda(v("ICMS") * v("BASE_CALCULO_ICMS"), 2));
        break;
    case 15: {
        const double mistura = v("PERCENTUAL_INDICE_MISTURA");
        // The own base is the quantity without the mixture: Q 1000 with an index of 12 leaves 880.
        if (!libera.base)
            grava("BASE_CALCULO_ICMS", Redonda(Q - Q * mistura / 100, 4));
        if (!libera.valor)
            grava("VALOR_ICMS_NFE", Redonda(v("ICMS") * v("BASE_CALCULO_ICMS"), 2));
        // Dividing by the remaining share rebuilds the whole from the base, so a base typed by the
        // user is respected: 880 / 0.88 is 1000, and 12% of it gives 120. The rate line below then
        // turns 120 at 1.5 into 180.00.
        if (!libera.qBCMonoReten)
            grava("QBCMONORETEN", Redonda(mistura / 100 * (v("BASE_CALCULO_ICMS") / (1 - mistura / 100)), 2));
        if (!libera.vICMSMonoReten)
            grava("VICMSMONORETEN", Redonda(v("ADREMICMSRETEN") * v("QBCMONORETEN"), 2));
        const double destino = v("PERCENTUAL_DESTINO");
        const double anp = v("CODIGO_PRODUTO_ANP");
        // The share is taken of the amount written just above, so it runs only when that amount
        // was recomputed; on a released amount it would shrink again at every calculation.
        if (destino > 0 && (anp == 420102004 || anp == 420102005 || anp == 420105001) && !libera.vICMSMonoReten) {
            // a share never exceeds the whole: up to 1 it is a fraction, above it a percentage
            const double divisor = destino > 1 ? 100 : 1;
            // From 180.00, a destination of 0.4 and one of 40 both give 72.00, while 1 keeps the
            // whole 180.00.
            grava("VICMSMONORETEN", Redonda(destino / divisor * v("VICMSMONORETEN"), 2));
        }
        break;
    }
    case 53:
        if (!libera.base)
            grava("BASE_CALCULO_ICMS", Q);
        // The operation's amount and its deferred part have no release box, so they are recomputed
        // even when the final amount is released. 1000 units at 1.2 give 1200.00; with 25%
        // deferred, 300.00 is taken off and 900.00 remains.
        grava("VICMSMONOOP", Redonda(v("ICMS") * v("BASE_CALCULO_ICMS"), 2));
        grava("VICMSMONODIF", v("ICMS_DIFERIDO") > 0 ? Redonda(v("VICMSMONOOP") * v("ICMS_DIFERIDO") / 100, 2) : 0);
        if (!libera.valor)
            grava("VALOR_ICMS_NFE", Redonda(v("VICMSMONOOP") - v("VICMSMONODIF"), 2));
        break;
    case 61:
        // The own base and amount are cleared whatever the boxes say; this suffix carries its
        // quantity and amount in QBCMONORET and VICMSMONORET.
        grava("BASE_CALCULO_ICMS", 0);
        grava("VALOR_ICMS_NFE", 0);
        if (!libera.qBCMonoRet)
            grava("QBCMONORET", Q);
        if (!libera.vICMSMonoRet)
            grava("VICMSMONORET", Redonda(v("ADREMICMSRET") * v("QBCMONORET"), 2));
        break;
    default:
        break;
    }
}

void carregaTributacaoMonofasica(const db::Database& db, db::Query& item, const db::Query& nota, bool boletimOcorrencia,
                                 bool impostoEntradaAutomatico, double& adRem, double& indiceMistura)
{
    // These starting values are what gets written when the sales group has no matching row: all
    // rates 0 and the reason 9.
    double aliquota = 0, adRemRetencao = 0, adRemRetido = 0, reducao = 0, motivo = 9, diferimento = 0, destino = 0, mistura = 0;
    const QString situacao = campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA");
    const QString regiao = core::regiaoUfCliente(campos::numero(nota, "CODIGO_CLIENTE"));
    if (boletimOcorrencia) {
        db::Query q(db);
        // G.ALIQUOTA is read twice, as the own rate and as the retention rate. More than one row
        // may match, and the first by SEQUENCIAL_ITEM_GRUPO_ICMS is used.
        q.sql() << "SELECT COALESCE(G.ALIQUOTA, 0) ADREMICMSRETEN, G.ADREMICMSRET, COALESCE(G.REDUCAO, 0) REDUCAO, G.ALIQUOTA,"
                << "       COALESCE(G.MOTREDADREM, 9) MOTREDADREM, COALESCE(G.ICMS_DIFERIDO, 0) ALIQUOTA_ICMS_DIFERIDO_RET,"
                << "       COALESCE(G.ALIQUOTA_DESTINO, 0) ALIQUOTA_DESTINO, COALESCE(P.INDICE_MISTURA, 0) INDICE_MISTURA"
                << "  FROM KAVRO_VEN.ITEM_GRUPO_ICMS G"
                << "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_GRUPO_ICMS = G.SEQUENCIAL_GRUPO_ICMS"
                << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
                << " WHERE M.CODIGO_MATERIAL = :codigo_material"
                << "   AND G.DESTINO = :destino"
                << "   AND G.CODIGO_SITUACAO_TRIBUTARIA = :codigo_situacao_tributaria"
                << " ORDER BY G.SEQUENCIAL_ITEM_GRUPO_ICMS";
        q.paramByName("codigo_material").setAsFloat(campos::numero(item, "CODIGO_MATERIAL"));
        q.paramByName("destino").setAsString(regiao);
        q.paramByName("codigo_situacao_tributaria").setAsString(situacao);
        q.open();
        if (!q.isEmpty()) {
            adRemRetencao = q.fieldByName("ADREMICMSRETEN").asFloat();
            adRemRetido = q.fieldByName("ADREMICMSRET").asFloat();
            reducao = q.fieldByName("REDUCAO").asFloat();
            motivo = q.fieldByName("MOTREDADREM").asFloat();
            diferimento = q.fieldByName("ALIQUOTA_ICMS_DIFERIDO_RET").asFloat();
            aliquota = q.fieldByName("ALIQUOTA").asFloat();
            destino = q.fieldByName("ALIQUOTA_DESTINO").asFloat();
            mistura = q.fieldByName("INDICE_MISTURA").asFloat();
        }
    } else {
        // Only this branch fills adRem and indiceMistura; for an occurrence-report category the
        // caller's values stay as they were.
        core::dadosCombustivelAnp(adRem, indiceMistura, campos::numero(item, "CODIGO_MATERIAL"),
                                  db::convert::toDateTime(campos::valor(nota, "DATA_ENTRADA")).date());
        aliquota = adRem;
        mistura = indiceMistura;
        // Reduction, deferral, retention rate, reason and destination come from the row itself, so
        // writing them back below keeps what the item already has.
        reducao = campos::numero(item, "REDUCAO_ICMS");
        diferimento = campos::numero(item, "ICMS_DIFERIDO");
        adRemRetido = impostoEntradaAutomatico ? campos::numero(item, "ADREMICMSRET") : adRem;
        adRemRetencao = campos::numero(item, "ADREMICMSRETEN");
        motivo = campos::numero(item, "MOTREDADREM");
        destino = campos::numero(item, "PERCENTUAL_DESTINO");
    }
    // Checked after the reads, so the caller still gets adRem and indiceMistura for a row that is
    // only being viewed.
    if (!item.editing())
        return;
    const auto grava = [&item](const char* c, double x) { escreveMono(item, c, x); };
    if (!core::tributacaoMonofasica(situacao)) {
        grava("ICMS", 0);
        zeraMonofasico(item);
        return;
    }
    switch (sufixoSituacaoMonofasica(situacao)) {
    case 2:
        grava("ICMS", aliquota);
        zeraMonofasico(item);
        break;
    case 15:
        // The reduction lowers only the own rate: 1.5 with 10% gives 1.35. The retention rate
        // below is rounded but not reduced.
        grava("ICMS", Redonda(aliquota - aliquota * reducao / 100, 4));
        grava("ADREMICMSRETEN", Redonda(adRemRetencao, 4));
        grava("REDUCAO_ICMS", reducao);
        grava("MOTREDADREM", motivo);
        grava("PERCENTUAL_INDICE_MISTURA", mistura);
        grava("PERCENTUAL_DESTINO", destino);
        // Cleared by name because zeraMonofasico would also wipe the retention rate, mixture,
        // destination and reason just written.
        for (const char* c : {"QBCMONORET", "ADREMICMSRET", "VICMSMONORET", "VICMSMONOOP", "VICMSMONODIF"})
            grava(c, 0);
        break;
    case 53:
        grava("ICMS", aliquota);
        grava("REDUCAO_ICMS", reducao);
        grava("ICMS_DIFERIDO", diferimento);
        zeraMonofasico(item);
        break;
    case 61:
        grava("ICMS", 0);
        // The reset has to come before ADREMICMSRET, which is one of the fields it clears.
        zeraMonofasico(item);
        grava("ADREMICMSRET", adRemRetido);
        break;
    default:
        break;
    }
}

std::vector<std::pair<QString, EstadoCampo>> habilitaCamposMonofasico(const EntradaCamposMonofasico& e)
{
    // A list rather than a map: the same control can appear twice, so the entries are meant to be
    // applied in order.
    std::vector<std::pair<QString, EstadoCampo>> r;
    const auto poe = [&r](const char* nome, EstadoCampo estado) { r.emplace_back(QString::fromLatin1(nome), estado); };
    const auto aberto = [](bool sim) { return sim ? EstadoCampo::Aberto : EstadoCampo::Bloqueado; };
    // an edit its box releases: writable and yellow while checked, else locked and grey
    const auto liberado = [&](const char* nome, bool marcada) {
        poe(nome, marcada ? EstadoCampo::Aberto : EstadoCampo::Retido);
        poe(nome, marcada ? EstadoCampo::Liberado : EstadoCampo::Bloqueado);
    };
    // An ordinary situation opens the exemption fields, locks the single-phase ones and leaves the
    // single-phase boxes unmentioned.
    if (!e.situacaoMonofasica) {
        poe("DBEdit4", aberto(!e.impostoEntradaAutomatico));
        for (const char* c : {"DBEdit43", "Edt_AliquotaDesoneracao", "Edt_ValorDesoneracao"})
            poe(c, EstadoCampo::Aberto);
        poe("chkLiberadaValorDesoneracao", aberto(e.reducaoHabilitada));
        for (const char* c : {"BEdt_qBCMonoReten", "Edt_PercentualDestino", "BEdt_adRemICMSReten", "Edt_vICMSMonoReten", "Edt_qBCMonoRet",
                              "Edt_adRemICMSRet", "Edt_vICMSMonoRet", "RdG_MotivoReducaoAdRem"})
            poe(c, EstadoCampo::Bloqueado);
        return r;
    }
    const int s = e.sufixo;
    // A single-phase situation with another suffix gets an empty list, so no control is told to
    // change.
    if (s != 2 && s != 15 && s != 53 && s != 61)
        return r;
    const LiberacoesMonofasico& c = e.caixas;
    if (s == 61) {
        poe("DBEdit4", aberto(!e.impostoEntradaAutomatico));
        poe("DBEdit43", EstadoCampo::Bloqueado);
    }
    poe("chkLiberadaBaseICMS", aberto(s != 61));
    poe("DBEdit16", aberto(s == 15 && !e.impostoEntradaAutomatico && !e.boletimOcorrencia));
    poe("edtIcmsDiferido", aberto(s == 53 && !e.impostoEntradaAutomatico));
    for (const char* n : {"Edt_AliquotaDesoneracao", "Edt_ValorDesoneracao", "chkLiberadaValorDesoneracao", "Edt_ValorIcmsDestacadoNfe"})
        poe(n, EstadoCampo::Bloqueado);
    poe("CkB_Libera_qBCMonoReten", aberto(s == 15));
    poe("CkB_LiberavICMSMonoReten", aberto(s == 15));
    // Under 2 the field is locked and under 15 it follows its box with both states. Under 53 and
    // 61 the box itself is locked, so the check it still holds decides whether the field is open.
    const auto retencao = [&](const char* nome, bool marcada) {
        if (s == 2)
            poe(nome, EstadoCampo::Bloqueado);
        else if (s == 15)
            liberado(nome, marcada);
        else
            poe(nome, aberto(marcada));
    };
    retencao("BEdt_qBCMonoReten", c.qBCMonoReten);
    retencao("Edt_vICMSMonoReten", c.vICMSMonoReten);
    const EstadoCampo destino = aberto(s == 15 && !e.impostoEntradaAutomatico);
    poe("Edt_PercentualDestino", destino);
    poe("BEdt_adRemICMSReten", destino);
    poe("RdG_MotivoReducaoAdRem", destino);
    poe("CkB_LiberaqBCMonoRet", aberto(s == 61));
    poe("CkB_LiberavICMSMonoRet", aberto(s == 61));
    // The same scheme as retencao, with 61 in the place of 15.
    const auto retido = [&](const char* nome, bool marcada) {
        if (s == 2)
            poe(nome, EstadoCampo::Bloqueado);
        else if (s == 61)
            liberado(nome, marcada);
        else
            poe(nome, aberto(marcada));
    };
    retido("Edt_qBCMonoRet", c.qBCMonoRet);
    retido("Edt_vICMSMonoRet", c.vICMSMonoRet);
    poe("Edt_adRemICMSRet", aberto(s == 61 && !e.impostoEntradaAutomatico));
    return r;
}

QString validaTrocaSituacaoMonofasica(bool inserindo, bool origemMonofasica, const QString& situacao)
{
    // A new item has no earlier kind to protect. For an existing one only crossing between the two
    // kinds is refused; a change within the same kind passes.
    if (inserindo)
        return {};
    const bool monofasica = situacaoMonofasica(situacao.trimmed());
    if (origemMonofasica && !monofasica)
        return QStringLiteral("Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica e não pode ser "
                              "modificada para outra que não seja do mesmo tipo!");
    if (!origemMonofasica && monofasica)
        return QStringLiteral("Não é possível gravar! A Situação Tributária de ICMS deste item NÃO é de Tributação Monofásica e não pode "
                              "ser modificada para uma que seja do tipo Monofásico. A alteração deve ser feita para uma situação "
                              "tributária do mesmo tipo.");
    return {};
}

} // namespace kavro::inbound
