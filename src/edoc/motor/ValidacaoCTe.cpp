/*
 * Checks the data of a CT-e before it is sent and tells which actions its species allows.
 * lerDadosValidacaoCTe first copies the query rows into maps, so validarDadosCTe works without a
 * database and can be given rows built by hand. The check reads the maps through two helpers, one
 * for the trimmed value and one for presence, and runs to the end so that the user gets the
 * failures together. The species rule is independent of that check and keeps no state.
 */
#include "edoc/motor/ValidacaoCTe.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// Codes stand in pairs without separators, and ufValida relies on the even positions. An entry
// must have exactly two letters, and its first occurrence must not straddle two other pairs.
const QString kEstadosValidacaoCTe = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");

QString valorValidacaoCTe(const QVariantMap& linha, const char* tag)
{
    // The map's own lookup is case-sensitive while the column names keep the case the query gave
    // them, hence the scan. Missing, null and blank values all come back empty.
    const QString nome = QLatin1String(tag);
    for (auto it = linha.cbegin(); it != linha.cend(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value().isNull() ? QString() : it.value().toString().trimmed();
    return {};
}

bool presenteValidacaoCTe(const QVariantMap& linha, const char* tag)
{
    // Unlike valorValidacaoCTe, a blank that is not null counts as present, and that is enough to
    // open an ICMS group in validarDadosCTe.
    const QString nome = QLatin1String(tag);
    for (auto it = linha.cbegin(); it != linha.cend(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return !it.value().isNull();
    return false;
}

QVariantMap linhaValidacaoCTe(const db::Query& q)
{
    QVariantMap linha;
    for (int i = 0; i < q.fieldCount(); ++i)
        linha.insert(q.field(i).fieldName(), q.field(i).value());
    return linha;
}

} // namespace

DadosValidacaoCTe lerDadosValidacaoCTe(db::Query* veiculos, db::Query* tags)
{
    DadosValidacaoCTe d;
    // Walks the caller's own query and leaves it at the end, so the caller must reposition it
    // before reading a row again.
    if (veiculos && veiculos->active())
        for (veiculos->first(); !veiculos->eof(); veiculos->next())
            d.veiculos.push_back(linhaValidacaoCTe(*veiculos));
    // Copies the row the header query stands on, without moving it.
    if (tags && tags->active() && !tags->isEmpty())
        d.tags = linhaValidacaoCTe(*tags);
    return d;
}

bool ufValida(const QString& uf)
{
    if (uf.isEmpty())
        return true;
    // "MG" is found at 2 and passes; "PM" is found at 1, across SP and MG, and fails. Lower case
    // is accepted.
    const qsizetype p = kEstadosValidacaoCTe.indexOf(uf.toUpper());
    return p >= 0 && p % 2 == 0;   // 0-based even: an odd 1-based position, on a pair's boundary
}

bool validarDadosCTe(const QString& chave, const DadosValidacaoCTe& dados, const ui::Progress& log)
{
    bool ok = true;
    const auto falha = [&](const QString& texto) {
        // `ok` is tested before it is cleared, so the blank line appears once, ahead of the first
        // failure.
        if (ok && log)
            log(QString(), Qt::red);
        ok = false;
        if (log)
            log(texto, Qt::red);
    };
    const QString tag = QStringLiteral("ERRO TAG CTe ") + chave;

    // Written straight to the log and not through `falha`, so the result stays true.
    if (dados.veiculos.empty() && log)
        log(QStringLiteral("ERRO CTE: ") + chave + QStringLiteral(". É necessário informar um veículo."), Qt::black);
    for (const QVariantMap& v : dados.veiculos) {
        const QString placa = valorValidacaoCTe(v, "placa_334");
        // Counts characters, not kilograms: "123456" passes and "1234567" fails, and a decimal
        // point counts too.
        if (valorValidacaoCTe(v, "capKG_336").size() > 6)
            falha(tag + QStringLiteral(".O campo Capacidade (KG) do Veículo ") + placa + QStringLiteral(" ultrapassou 6 caracteres."));
        if (!ufValida(valorValidacaoCTe(v, "uf_342")))
            falha(tag + QStringLiteral(".O campo UF Placa do Veículo ") + placa + QStringLiteral(" está incorreto."));
        if (!ufValida(valorValidacaoCTe(v, "UF_349")))
            falha(tag + QStringLiteral(".O campo UF do Proprietário do Veículo ") + placa + QStringLiteral(" está incorreto."));
    }

    const QVariantMap& t = dados.tags;
    const QString base = tag + QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
    const QString aliquota = tag + QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
    const QString valor = tag + QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");
    const QString reducao = tag + QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido.");
    const auto vazio = [&](const char* nome) { return valorValidacaoCTe(t, nome).isEmpty(); };
    // A group is checked only when its cst came with the row. The three tests are independent, so
    // a row carrying two groups is checked for both.
    if (presenteValidacaoCTe(t, "cst_609")) {
        if (vazio("vBC_610"))
            falha(base);
        if (vazio("pICMS_611"))
            falha(aliquota);
        if (vazio("vICMS_612"))
            falha(valor);
    }
    if (presenteValidacaoCTe(t, "cst_613")) {
        // The reduction is also refused when its text is exactly "0.00"; for the other fields only
        // emptiness is a failure.
        if (vazio("pRedBC_614") || valorValidacaoCTe(t, "pRedBC_614") == QLatin1String("0.00"))
            falha(reducao);
        if (vazio("vBC_615"))
            falha(base);
        if (vazio("pICMS_616"))
            falha(aliquota);
        if (vazio("vICMS_617"))
            falha(valor);
    }
    if (presenteValidacaoCTe(t, "cst_619")) {
        if (vazio("vBCSTRet_620"))
            falha(base);
        if (vazio("vICMSSTRet_621"))
            falha(valor);
        if (vazio("pICMSSTRet_622"))
            falha(aliquota);
    }
    return ok;
}

AcoesEspecieCTe acoesEspecieCTe(const QString& especie, bool emitidoForaSistema)
{
    AcoesEspecieCTe a;
    // the species as typed ("CTe", "CTE")
    if (especie.trimmed().compare(QLatin1String("CTe"), Qt::CaseInsensitive) == 0)
        a.modo = AcoesEspecieCTe::Modo::Todas;
    else if (especie.trimmed().compare(QLatin1String("CT"), Qt::CaseInsensitive) == 0)
        a.modo = AcoesEspecieCTe::Modo::SomenteImpressao;
    // Set apart from `modo`, so a species that allows no buttons can still be cancelled.
    a.cancela = emitidoForaSistema;
    return a;
}

} // namespace kavro::edoc
