/*
 * Splits an invoice's remaining amount over the instalments of a carrier rule and writes one
 * payable title for each. geraParcelasFrete first checks the category's species for the current
 * user, then copies the rule rows into memory, has valoresParcelasFrete work out the amounts, and
 * inserts title and cost row by row inside one transaction. The SQL text and the title number come
 * from SqlTitulosNota. The rule has to arrive in NUMERO order, because the last instalment is what
 * the earlier ones leave over.
 */
#include "inbound/financeiro/ParcelasFrete.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_Utilitarios_Numeros.h"
#include "inbound/financeiro/SqlTitulosNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

std::vector<ValorParcela> valoresParcelasFrete(const std::vector<RegraParcela>& regra, int ultimaParcela,
                                               double restante, double retido)
{
    // Rounding the total before parting it keeps the last instalment's share in whole cents:
    // 10.004 withheld is parted as 10.00.
    const double retidoTotal = arredondaDecimais(2, retido);
    std::vector<ValorParcela> out;
    double acumulado = 0, retidoAcumulado = 0;
    for (const RegraParcela& r : regra) {
        ValorParcela v;
        // The last instalment is known by its number, not its position, and its percentage is
        // ignored. With 100.00 remaining, 10.00 withheld and 33.33, 33.33, 33.34 percent, the
        // shares are 33.33, 33.33 and 100 - 66.66 = 33.34, the withheld parts 3.33, 3.33 and 3.34,
        // so each title is worth 30.00. If no row carries ultimaParcela, the rounding difference
        // stays unassigned.
        if (r.numero != ultimaParcela) {
            v.parcela = arredondaDecimais(2, r.percentual * restante / 100);
            v.retido = arredondaDecimais(2, r.percentual * retidoTotal / 100);
            acumulado += v.parcela;
            retidoAcumulado += v.retido;
        } else {
            v.parcela = restante - acumulado;
            v.retido = retidoTotal - retidoAcumulado;
        }
        v.valor = v.parcela - v.retido;
        out.push_back(v);
    }
    return out;
}

// The inner join finds a row only when the category has a species and that species is linked to
// the user, so 0 covers both a missing species and a missing permission.
double especieCategoriaUsuario(double categoria, const QString& usuario)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ CN.SEQUENCIAL_ESPECIE_TITULO"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CN, KAVRO_FIN.ESPECIE_TITULO_USUARIO E"
            << " WHERE CN.SEQUENCIAL_ESPECIE_TITULO = E.ID_ESPECIE_TITULO"
            << "   AND E.USUARIO = :USUARIO"
            << "   AND CN.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA";
    q.paramByName(QStringLiteral("USUARIO")).setAsString(usuario.trimmed().toUpper());
    q.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(categoria);
    q.open();
    return q.isEmpty() ? 0.0 : q.field(0).asFloat();
}

bool especieCategoriaPermitida(double categoria, const QString& usuario) { return especieCategoriaUsuario(categoria, usuario) != 0; }

namespace {
// Gives an invalid QVariant when the company has no parameter row; numeroTitulo receives it as it
// is.
QVariant complementoTituloEmpresa(double empresa)
{
    db::Query q;
    q.sql() << "SELECT PM.COMPLEMENTO_TITULO FROM KAVRO_MAT.PARAMETRO_MATERIAIS PM WHERE PM.CODIGO_EMPRESA = :EMPRESA";
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}
} // namespace

// GERA_TITULO_FRETE_AUTO is not read here, so the decision to generate belongs to the caller. A
// rule query without rows writes nothing and answers 0.
double geraParcelasFrete(db::Query& regra, const NotaParcelasFrete& nota)
{
    if (!especieCategoriaPermitida(nota.categoria, core::usuarioAtual())) {
        ui::dialogs().warning(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"));
        throw Abort();
    }
    std::vector<RegraParcela> parcelas;
    std::vector<QString> criterios;
    int ultima = 0;
    for (regra.first(); !regra.eof(); regra.next()) {
        parcelas.push_back({regra.fieldByName(QStringLiteral("NUMERO")).asInteger(),
                            regra.fieldByName(QStringLiteral("PERCENTUAL")).asFloat(),
                            regra.fieldByName(QStringLiteral("DIAS_VENCIMENTO")).asInteger()});
        // Kept at the same index as parcelas, which the writing loop relies on.
        criterios.push_back(regra.fieldByName(QStringLiteral("CRITERIO_APROVACAO_PARCELAS")).asString());
        // Overwritten on each pass without harm, since the query repeats the rule's highest NUMERO
        // on all its rows.
        ultima = regra.fieldByName(QStringLiteral("ULTIMA_PARCELA")).asInteger();
    }
    const std::vector<ValorParcela> valores = valoresParcelasFrete(parcelas, ultima, nota.restante, nota.retido);
    const QVariant complemento = complementoTituloEmpresa(nota.empresa);

    db::Transaction unidade(regra.database());
    double chave = 0;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        const RegraParcela& p = parcelas[i];
        chave = core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR"));
        // Due days count from the entry date, which is also stored as the issue date: 30 days from
        // the 1st of a 31-day month is the 31st.
        const QDate vencimento = nota.dataEntrada.addDays(p.diasVencimento);

        db::Query gera(regra.database());
        gera.setObjectName(QStringLiteral("Q_GeraTituloPagar"));
        gera.sql() = SqlTitulosNota::geraTituloPagar();
        gera.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave);
        gera.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(nota.fornecedor);
        gera.paramByName(QStringLiteral("DATA_EMISSAO")).setAsDate(nota.dataEntrada);
        gera.paramByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).setAsDate(vencimento);
        gera.paramByName(QStringLiteral("DATA_VENCIMENTO")).setAsDate(vencimento);
        // stored to the cent, as the two-decimal column keeps it on every backend
        gera.paramByName(QStringLiteral("VALOR")).setAsFloat(arredondaBancoDados(valores[i].valor, 2));
        gera.paramByName(QStringLiteral("NUMERO_TITULO"))
            .setAsString(SqlTitulosNota::numeroTitulo(nota.sequencialNota, complemento, nota.numeroComplemento));
        gera.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(nota.empresa);
        gera.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencialNota);
        gera.paramByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).setAsFloat(nota.empresaLocal);
        gera.execSql();

        // With three instalments and criterion "S" only number 1 is approved; a single instalment
        // never is, because ultima is then 1.
        const bool aprova = criterios[i] == QLatin1String("S") && p.numero == 1 && ultima > 1;
        db::Query custo(regra.database());
        custo.sql() = SqlTitulosNota::custoTituloPagar(aprova);
        custo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencialNota);
        custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave);
        // Runs after the insert because the block works on the title by its key, and on the same
        // database so that it belongs to the same transaction.
        custo.execSql();
    }
    unidade.commit();
    return chave;
}

} // namespace kavro::inbound
