/*
 * Tells whether an item field changed between entering and leaving its edit, by keeping an old and
 * a new value per pair name in pares_. Both sides are stored as trimmed text or as numbers, so
 * they compare directly whatever type the column had. A show seeds the pairs with iniciaDoItem and
 * iniciaQuantidadeUnidade; later, lembra replaces the old value on enter, and mudou stores the new
 * one on exit and compares. The table ties a pair to its column and decides between text and
 * number.
 */
#include "inbound/tributos/ParesComparacaoItem.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"

#include <cmath>
#include <utility>

namespace kavro::inbound {
namespace {

struct ParDoItem {
    const char* par;
    const char* campo;
    bool texto;
};

// The pairs the show sets, by the field each compares.
const ParDoItem kParesDoItem[] = {
    {"valor_total", "VALOR_MERCADORIA", false},
    {"valor_frete", "VALOR_FRETE", false},
    {"quantidade", "QUANTIDADE_CONVERSAO", false},
    {"valor_unitario", "VALOR_UNITARIO_ITEM", false},
    {"valor_ipi", "VALOR_IPI", false},
    {"desconto", "PERCENTUAL_DESCONTO_ITEM", false},
    {"valorDesconto", "VALOR_DESCONTO_ITEM", false},
    {"base", "BASE_CALCULO_ICMS", false},
    {"aliq", "ICMS", false},
    {"aliq_red", "REDUCAO_ICMS", false},
    {"sit_trib", "CODIGO_SITUACAO_TRIBUTARIA", true},
    {"sit_trib_pis_cofins", "SITUACAO_TRIBUTARIA_PIS", true},
    {"sitTribIPI", "SITUACAO_TRIBUTARIA_IPI", true},
    {"valorBaseCiap", "VALOR_BASE_CIAP_BEM", false},
    {"Custo_medio_unit", "VALOR_UNITARIO", false},
    {"aliq_Desoneracao", "ALIQUOTA_DESONERACAO", false},
    {"aliq_estado_origem", "ALIQUOTA_ESTADO_ORIGEM", false},
    {"aliq_icms_interno", "ALIQUOTA_ICMS_INTERNO", false},
    {"qBCMonoReten", "QBCMONORETEN", false},
    {"adRemICMSReten", "ADREMICMSRETEN", false},
    {"vICMSMonoReten", "VICMSMONORETEN", false},
    {"qBCMonoRet", "QBCMONORET", false},
    {"adRemICMSRet", "ADREMICMSRET", false},
    {"vICMSMonoRet", "VICMSMONORET", false},
    {"PercentualDestino", "PERCENTUAL_DESTINO", false},
    {"Cfop", "CODIGO_NATUREZA_OPERACAO", false},
    {"codBem", "CODIGO_BEM_INICIAL", true},
};

const ParDoItem* parDoItem(const QString& par)
{
    for (const ParDoItem& p : kParesDoItem)
        if (par == QLatin1String(p.par))
            return &p;
    return nullptr;
}

bool parDeTexto(const QString& par)
{
    // UNIDADE_MEDIDA has no row in the table, so its text nature is stated here. A pair unknown to
    // both places counts as a number.
    if (par == QLatin1String("UNIDADE_MEDIDA"))
        return true;
    const ParDoItem* p = parDoItem(par);
    return p && p->texto;
}

} // namespace

QString ParesComparacaoItem::campoDoPar(const QString& par)
{
    // Qtde and quantidade are separate pairs over one column, each with its own old value.
    if (par == QLatin1String("Qtde") || par == QLatin1String("quantidade"))
        return QStringLiteral("QUANTIDADE_CONVERSAO");
    if (par == QLatin1String("UNIDADE_MEDIDA"))
        return QStringLiteral("CODIGO_UNIDADE_MEDIDA");
    const ParDoItem* p = parDoItem(par);
    // For a pair outside the table the caller must give lembra and mudou the column, since the
    // name answered here is empty.
    return p ? QString::fromLatin1(p->campo) : QString();
}

QVariant ParesComparacaoItem::normaliza(const QString& par, const QVariant& v)
{
    // Codes compare as text because leading zeros count: "060" and "60" differ here, while as
    // numbers both would be 60.
    if (parDeTexto(par))
        return db::convert::toString(v).trimmed();
    return db::convert::toFloat(v);   // Null and empty: 0
}

void ParesComparacaoItem::iniciaDoItem(const db::Query& item)
{
    for (const ParDoItem& p : kParesDoItem) {
        const QVariant v = normaliza(QString::fromLatin1(p.par), campos::valor(item, p.campo));
        pares_.insert(QString::fromLatin1(p.par), {v, v});
    }
}

void ParesComparacaoItem::iniciaQuantidadeUnidade(const db::Query& item)
{
    const double q = Redonda(campos::numero(item, "QUANTIDADE_CONVERSAO"), 4);
    pares_.insert(QStringLiteral("Qtde"), {q, q});
    const QVariant u = normaliza(QStringLiteral("UNIDADE_MEDIDA"), campos::valor(item, "CODIGO_UNIDADE_MEDIDA"));
    pares_.insert(QStringLiteral("UNIDADE_MEDIDA"), {u, u});
}

void ParesComparacaoItem::lembra(const QString& par, const db::Query& item, const char* campo)
{
    const QString nome = campo ? QString::fromLatin1(campo) : campoDoPar(par);
    const db::Field* f = item.findField(nome);
    // A column the row lacks reads as empty. The pair is created when absent, and its novo stays
    // as it was until the next mudou.
    pares_[par].antigo = normaliza(par, f ? f->value() : QVariant());
}

bool ParesComparacaoItem::mudou(const QString& par, const db::Query& item, const char* campo)
{
    const QString nome = campo ? QString::fromLatin1(campo) : campoDoPar(par);
    const db::Field* f = item.findField(nome);
    Par& p = pares_[par];
    p.novo = normaliza(par, f ? f->value() : QVariant());
    // With no seeding and no earlier lembra the old side is taken as empty: a first value of 5
    // differs from 0, a first Null does not.
    if (!p.antigo.isValid())
        p.antigo = normaliza(par, QVariant());
    return p.novo != p.antigo;
}

} // namespace kavro::inbound
