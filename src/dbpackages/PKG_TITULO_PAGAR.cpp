/*
 * Answers questions about payable titles: releases of due dates, advances compensated, amounts on
 * a given day and the texts of a receipt. It also keeps an invoice's item list inside the
 * observation of its titles. For the amounts, titles and their unreversed payments are read in
 * batches, payments are converted to the wanted currency through a cache of quotes, and one
 * calculation yields the paid, settled, open, net and updated figures together. The receipt texts
 * work on title keys that must already be in KAVRO.CLAUSULA_IN when they are called.
 */
#include "dbpackages/PKG_TITULO_PAGAR.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/KAVRO_FIN.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace kavro::dbpackages::PKG_TITULO_PAGAR {

QVariant LiberacaoVencimentoPagar(const db::Database& db, double codigoEmpresa, double codigoFornecedor,
                                  const QString& numeroTitulo, const QString& usuarioLiberado,
                                  const QDateTime& dataVencimento)
{
    // The time of day is dropped; without a valid date the answer is 0 and no query runs.
    const QDate dia = dataVencimento.date();
    if (!dia.isValid())
        return 0;
    db::Query q(db);
    // The day is matched as a half-open range so that a stored time does not matter: for 10 March,
    // a row of 10 March 18:30 counts and one of 11 March 00:00 does not.
    q.sql() << "select 1 liberado"
            << "  from kavro_fin.liberacao_vencimento_pagar l"
            << " where l.codigo_empresa = :codigo_empresa"
            << "   and l.codigo_fornecedor = :codigo_fornecedor"
            << "   and l.numero_titulo = :numero_titulo"
            << "   and upper(trim(l.usuario_liberado)) = :usuario_liberado"
            << "   and l.data_vencimento >= :dia_vencimento"
            << "   and l.data_vencimento < :dia_seguinte";
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.paramByName("codigo_fornecedor").setAsFloat(codigoFornecedor);
    // The title number is compared exactly as given; only the user name is trimmed and put in
    // upper case, on both sides.
    q.paramByName("numero_titulo").setAsString(numeroTitulo);
    q.paramByName("usuario_liberado").setAsString(usuarioLiberado.trimmed().toUpper());
    q.paramByName("dia_vencimento").setAsDate(dia);
    q.paramByName("dia_seguinte").setAsDate(dia.addDays(1));
    q.open();
    return q.isEmpty() ? 0 : 1;
}

namespace {
// This text is the only thing that separates the generated list from what users wrote. If it
// changes, lists already stored are no longer recognised, and the next run appends a second one.
const QString kMarca = QStringLiteral("Itens da nota: ");

// Finds the titles tied to the invoice directly or through its due dates. Those in situation 'C'
// are left out; COALESCE keeps a null situation in, because null <> 'C' would not be true in SQL.
std::vector<double> titulosDaNota(const db::Database& db, double sequencialNota)
{
    auto q = consulta(db,
                      // the invoice's titles and those of its due dates, each found by its index
                      "SELECT T.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR T"
                      " WHERE COALESCE(T.SITUACAO, 'A') <> 'C'"
                      "   AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT TN.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR TN"
                      "                                      WHERE TN.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                      "                                     UNION"
                      "                                     SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
                      "                                      WHERE V.SEQUENCIAL_NOTA_ENTRADA = :NOTA)"
                      " ORDER BY T.SEQUENCIAL_TITULO_PAGAR",
                      {{"NOTA", sequencialNota}});
    std::vector<double> out;
    for (q->first(); !q->eof(); q->next())
        out.push_back(q->field(0).asFloat());
    return out;
}

// Runs each title's observation through `nova` and stores the result only when it differs, so
// titles already up to date get no UPDATE. Qt treats a null and an empty text as equal, so a null
// observation that stays empty is not written either.
void reescreve(const db::Database& db, double sequencialNota, const std::function<QString(const QString&)>& nova)
{
    for (double titulo : titulosDaNota(db, sequencialNota)) {
        auto q = consulta(db, "SELECT OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", titulo}});
        const QString antes = q->field(0).asString();
        const QString depois = nova(antes);
        if (depois != antes)
            executa(db, "UPDATE KAVRO_FIN.TITULO_PAGAR SET OBSERVACAO = :OBS WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                    {{"OBS", depois}, {"T", titulo}});
    }
}
} // namespace

// Cuts from the first mark to the end, including anything typed after the list: "Pagar dia 5", a
// line break and "Itens da nota: A, B" leave "Pagar dia 5".
QString observacaoSemItens(const QString& observacao)
{
    const int at = observacao.indexOf(kMarca);
    if (at < 0)
        return observacao;
    QString resto = observacao.left(at);
    // Drops the line break that joined the list to the text; otherwise each rewrite would leave
    // one more blank line.
    while (resto.endsWith('\n') || resto.endsWith('\r'))
        resto.chop(1);
    return resto;
}

// The old list is removed first, so a repeat replaces it instead of adding another. "Urgente" with
// the items Parafuso and Porca becomes "Urgente", a line break and "Itens da nota: Parafuso,
// Porca".
QString observacaoComItens(const QString& observacao, const QStringList& itens)
{
    const QString base = observacaoSemItens(observacao);
    if (itens.isEmpty())
        return base;
    const QString parte = kMarca + itens.join(QStringLiteral(", "));
    // The cut at 4000 characters falls on the right, so the end of the item list is lost before
    // the text in front of it.
    return (base.isEmpty() ? parte : base + QStringLiteral("\n") + parte).left(4000);
}

void CONCATENA_ITENS_OBS_TITULO(const db::Database& db, double sequencialNota)
{
    auto itens = consulta(db,
                          "SELECT M.NOME FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.MATERIAL M"
                          " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                          " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA",
                          {{"NOTA", sequencialNota}});
    QStringList nomes;
    for (itens->first(); !itens->eof(); itens->next()) {
        // A material on several items is named once, at its first position: Porca, Parafuso, Porca
        // gives Porca, Parafuso.
        const QString nome = itens->field(0).asString().trimmed();
        if (!nome.isEmpty() && !nomes.contains(nome))
            nomes << nome;
    }
    // With no names left, observacaoComItens only removes the old list, so an invoice that lost
    // its items is cleaned up too.
    reescreve(db, sequencialNota, [&](const QString& obs) { return observacaoComItens(obs, nomes); });
}

void APAGAR_ITENS_OBS_TITULO(const db::Database& db, double sequencialNota)
{
    reescreve(db, sequencialNota, [](const QString& obs) { return observacaoSemItens(obs); });
}

void atualizaimpostotitulodatapgto(const db::Database&, const QVariant& sequencialNota, const QVariant&,
                                   const QVariant& codigoEmpresa)
{
    // Checking these two arguments is all the routine does; it neither reads nor writes the
    // database.
    if (sequencialNota.isNull() || codigoEmpresa.isNull())
        throw Error(QStringLiteral("atualizaimpostotitulodatapgto: nota e empresa são obrigatórias."));
}

QVariant ValorCompensacaoAdiantamento(const db::Database& db, double sequencialTituloPagar)
{
    auto q = consulta(db,
                      "SELECT SUM(P.VALOR_PAGO) FROM KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
                      " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :TITULO",
                      {{"TITULO", sequencialTituloPagar}});
    // SUM over no payments gives a null, which is passed on as Null so that callers can tell no
    // compensation from one of 0.
    return q->isEmpty() || q->field(0).isNull() ? QVariant() : QVariant(q->field(0).asFloat());
}

QHash<qint64, double> ValorCompensacaoAdiantamento(const db::Database& db, const QList<qint64>& titulos)
{
    // A title without compensations forms no group in this query.
    return somaPorChave(db,
                        QStringLiteral("SELECT P.SEQUENCIAL_TITULO_ADIANTAMENTO, SUM(P.VALOR_PAGO)"
                                       "  FROM KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
                                       " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO IN (%1)"
                                       " GROUP BY P.SEQUENCIAL_TITULO_ADIANTAMENTO"),
                        titulos);
}

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR

namespace kavro::dbpackages::PKG_TITULO_PAGAR {

// Works out what it takes to settle the title on `hoje`: value less rebate, plus fine, daily
// interest and other interest, less the discounts that still apply, plus the slip fee. Payments
// play no part here; the callers deduct them.
double valorLiquido(const DadosValorLiquido& t, const QDate& hoje)
{
    // A settled title is worth 0, without even the slip fee.
    if (t.dataBaixa.isValid())
        return 0;
    const double base = t.valor - (t.abatimento > 0 ? t.abatimento : 0);
    // a due date without a day counts as the first day of the calendar: long past
    QDate vencimento = t.dataVencimentoOriginal.isValid() ? t.dataVencimentoOriginal : QDate(1, 1, 1);
    // A weekend due date may be met on the Monday after it. With 1000.00, a fine of 20.00 and 1.50
    // a day, due on Saturday, Monday still gives 1000.00. On Tuesday the shift no longer applies
    // and three days count: 1000.00 + 20.00 + 4.50 = 1024.50.
    if (hoje.dayOfWeek() == Qt::Monday) {
        if (vencimento.dayOfWeek() == Qt::Saturday)
            vencimento = vencimento.addDays(2);
        else if (vencimento.dayOfWeek() == Qt::Sunday)
            vencimento = vencimento.addDays(1);
    }
    const bool atrasado = hoje > vencimento;
    const double multa = atrasado && t.multa > 0 ? t.multa : 0;
    const double mora = atrasado && t.moraDiaria > 0 ? double(vencimento.daysTo(hoje)) * t.moraDiaria : 0;
    const double juros = t.valorJuros > 0 ? t.valorJuros : 0;
    double desconto = 0;
    // The discount holds through its last day. A percentage is taken on the full value, not on the
    // value less rebate: 5% of 1000.00 is 50.00 even with a rebate of 100.00.
    if (t.dataDesconto.isValid() && t.dataDesconto >= hoje && t.desconto > 0)
        desconto = t.descTipoDesconto == QLatin1String("%") ? t.desconto / 100 * t.valor : t.desconto;
    double diario = 0;
    // Counts the days still missing to the original due date, without the weekend shift: four days
    // early at 2.00 a day is 8.00.
    if (t.dataVencimentoOriginal.isValid() && t.dataVencimentoOriginal > hoje && t.descontoDiario > 0)
        diario = t.descontoDiario * double(hoje.daysTo(t.dataVencimentoOriginal));
    const double u = base + multa + mora + juros;
    double resultado;
    // Without a rebate both discounts are deducted; with one, only a single discount is, and the
    // dated one goes first. For a dated discount of 50.00 and a daily one of 8.00, 1000.00 without
    // rebate gives 942.00, and 900.00 after a rebate gives 850.00.
    if (t.abatimento <= 0)
        resultado = u - desconto - diario;
    else
        resultado = desconto <= 0 ? u - diario : u - desconto;
    return t.taxaBoleto + resultado;
}

namespace {

// A payment as the calculation needs it; `cotacao` is the quote recorded with it, 0 when there is
// none.
struct PagamentoConta {
    double valor = 0;
    QDate data;
    qint64 indice = 0;     // 0: the title's
    double cotacao = 0;
};

struct TituloValores {
    DadosValorLiquido dados;
    qint64 indice = 0;
    std::vector<PagamentoConta> pagamentos;
};

// Without a configuration row, or with a null in it, currency 1 is taken as the national one.
qint64 moedaNacionalTitulos(const db::Database& db)
{
    auto q = consulta(db, "SELECT MOEDA_NACIONAL FROM KAVRO.CONFIG_KAVRO");
    return q->isEmpty() || q->field(0).isNull() ? 1 : qint64(q->field(0).asFloat());
}

// The quotes of the indexes by day, read once each.
class CotacoesTitulos {
public:
    explicit CotacoesTitulos(const db::Database& db) : db_(db) {}
    double valor(qint64 indice, const QDate& dia)
    {
        // The key joins index and day, such as "2|2024-03-10". A quote of 0 is stored like any
        // other, so it is not asked for again.
        const QString chave = QString::number(indice) + QLatin1Char('|') + dia.toString(Qt::ISODate);
        auto it = valores_.find(chave);
        if (it == valores_.end())
            it = valores_.insert(chave, KAVRO_FIN::VALOR_INDICE(db_, double(indice), dia));
        return *it;
    }

private:
    // Held by reference: the connection must outlive the cache, which the callers ensure by
    // creating it on their own stack.
    const db::Database& db_;
    QHash<QString, double> valores_;
};

// A payment's net value in the currency `destino`.
double valorPagamentoNoIndice(const PagamentoConta& p, qint64 indiceTitulo, qint64 destino, qint64 nacional, CotacoesTitulos& cotacoes)
{
    // A payment without an index of its own was made in the title's.
    const qint64 origem = p.indice > 0 ? p.indice : indiceTitulo;
    if (origem == destino)
        return p.valor;
    // The quote recorded with the payment goes before the table's quote of the payment day. A
    // payment of 100.00 in index 2 quoted at 5.20 is 520.00 national, and 520.00 national is
    // 100.00 in index 2.
    const auto cotacao = [&](qint64 indice) { return p.cotacao > 0 ? p.cotacao : cotacoes.valor(indice, p.data); };
    const double emNacional = origem == nacional ? p.valor : p.valor * cotacao(origem);
    if (destino == nacional)
        return emNacional;
    const double q = cotacao(destino);
    // Without a quote for the target the payment counts as 0, which avoids a division by zero.
    return q != 0 ? emNacional / q : 0;
}

// Takes the keys from `de` up to but not including `ate`.
QString chavesTitulos(const QList<qint64>& chaves, qsizetype de, qsizetype ate)
{
    QStringList l;
    for (qsizetype i = de; i < ate; ++i)
        l << QString::number(chaves.at(i));
    return l.join(QLatin1Char(','));
}

// The titles' rows and the payments that count, by key. The keys are numbers of our own, spliced
// as a list of literals.
QHash<qint64, TituloValores> leTitulosValores(const db::Database& db, const QList<qint64>& chaves)
{
    QHash<qint64, TituloValores> out;
    constexpr qsizetype lote = 1000;
    // Batches of 1000, the most Oracle accepts in one IN list: 2500 keys are read as 1000, 1000
    // and 500.
    for (qsizetype de = 0; de < chaves.size(); de += lote) {
        const QString lista = chavesTitulos(chaves, de, std::min(chaves.size(), de + lote));
        // The fields are read by position below, so a column added or moved here must be followed
        // there.
        auto t = consulta(db, QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_INDICE, T.VALOR, T.ABATIMENTO, T.MULTA,"
                                             "       T.MORA_DIARIA, T.VALOR_JUROS, T.DESCONTO, T.DESCONTO_DIARIO, T.TAXA_BOLETO,"
                                             "       T.TIPO_DESCONTO, T.DATA_BAIXA, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_DESCONTO"
                                             "  FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR IN (%1)")
                                  .arg(lista));
        for (t->first(); !t->eof(); t->next()) {
            TituloValores v;
            v.indice = qint64(t->field(1).asFloat());
            DadosValorLiquido& d = v.dados;
            d.valor = t->field(2).asFloat();
            d.abatimento = t->field(3).asFloat();
            d.multa = t->field(4).asFloat();
            d.moraDiaria = t->field(5).asFloat();
            d.valorJuros = t->field(6).asFloat();
            d.desconto = t->field(7).asFloat();
            d.descontoDiario = t->field(8).asFloat();
            d.taxaBoleto = t->field(9).asFloat();
            // Only "V" means an amount; any other type, null included, is treated as a percentage.
            d.descTipoDesconto = t->field(10).asString() == QLatin1String("V") ? QStringLiteral("$") : QStringLiteral("%");
            d.dataBaixa = t->field(11).asDate();
            d.dataVencimentoOriginal = t->field(12).asDate();
            d.dataDesconto = t->field(13).asDate();
            out.insert(qint64(t->field(0).asFloat()), std::move(v));
        }
        // Reversed payments are dropped here, so no later sum has to exclude them.
        auto p = consulta(db, QStringLiteral("SELECT P.SEQUENCIAL_TITULO_PAGAR, P.VALOR_LIQUIDO, P.DATA_PAGAMENTO, P.CODIGO_INDICE, P.COTACAO"
                                             "  FROM KAVRO_FIN.PAGAMENTO_TITULO P"
                                             " WHERE P.SEQUENCIAL_TITULO_PAGAR IN (%1)"
                                             "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO E"
                                             "                    WHERE E.ID_PAGAMENTO_TITULO = P.ID_PAGAMENTO_TITULO)")
                                  .arg(lista));
        for (p->first(); !p->eof(); p->next()) {
            // Works only because the titles of the batch were stored first; a payment whose title
            // was not found is passed over.
            auto it = out.find(qint64(p->field(0).asFloat()));
            if (it == out.end())
                continue;
            it->pagamentos.push_back({p->field(1).asFloat(), p->field(2).asDate(), qint64(p->field(3).asFloat()), p->field(4).asFloat()});
        }
    }
    return out;
}

// Sums the payments up to and including `ate`, each converted to `destino`. An invalid `ate` sets
// no limit, and a payment without a date counts whatever the limit.
double liquidadoTituloNoIndice(const TituloValores& t, const QDate& ate, qint64 destino, qint64 nacional, CotacoesTitulos& cotacoes)
{
    double soma = 0;
    for (const PagamentoConta& p : t.pagamentos)
        if (!ate.isValid() || !p.data.isValid() || p.data <= ate)
            soma += valorPagamentoNoIndice(p, t.indice, destino, nacional, cotacoes);
    return soma;
}

// With a value of 1000.00, a rebate of 100.00, late charges of 25.00 and 300.00 settled, the open
// amount is 600.00, the net one 925.00 and the updated one 625.00.
ValoresTitulo calculaValoresTitulo(const TituloValores& t, const QDate& dia, qint64 nacional, CotacoesTitulos& cotacoes)
{
    ValoresTitulo v;
    // The plain sum of the payments as recorded, with neither conversion nor limit of date, unlike
    // the settled amount below.
    for (const PagamentoConta& p : t.pagamentos)
        v.pago += p.valor;
    v.liquidado = liquidadoTituloNoIndice(t, dia, t.indice, nacional, cotacoes);
    const double abatimento = t.dados.abatimento > 0 ? t.dados.abatimento : 0;
    // Held at 0 when more was paid than owed; a title with a settlement date has nothing open,
    // whatever its payments add up to.
    v.aberto = t.dados.dataBaixa.isValid() ? 0 : std::max(0.0, t.dados.valor - abatimento - v.liquidado);
    v.liquido = valorLiquido(t.dados, dia);
    v.atualizado = std::max(0.0, v.liquido - v.liquidado);
    return v;
}

// An empty or unreadable date stands for the workstation's current day.
QDate diaOuHojeTitulo(const QVariant& data)
{
    const QDate d = db::convert::toDate(data);
    return d.isValid() ? d : workstationToday();
}

// No value means the title has no row, which the callers answer with Null instead of 0.
std::optional<ValoresTitulo> valoresDoTitulo(const db::Database& db, double titulo, const QDate& dia)
{
    const QHash<qint64, ValoresTitulo> v = valoresTitulos(db, {qint64(titulo)}, dia);
    if (v.isEmpty())
        return std::nullopt;
    return v.begin().value();
}

} // namespace

// The national currency is read once and the quotes are shared by the whole list, so asking for
// many titles together costs far fewer queries than asking one by one. A key without a title gets
// no entry.
QHash<qint64, ValoresTitulo> valoresTitulos(const db::Database& db, const QList<qint64>& titulos, const QDate& dia)
{
    QHash<qint64, ValoresTitulo> out;
    if (titulos.isEmpty())
        return out;
    const qint64 nacional = moedaNacionalTitulos(db);
    CotacoesTitulos cotacoes(db);
    const QHash<qint64, TituloValores> lidos = leTitulosValores(db, titulos);
    for (auto it = lidos.cbegin(); it != lidos.cend(); ++it)
        out.insert(it.key(), calculaValoresTitulo(it.value(), dia, nacional, cotacoes));
    return out;
}

QVariant VALOR_PAGO(const db::Database& db, double titulo)
{
    // The paid amount does not depend on the day; today is passed only because the shared path
    // needs one.
    const auto v = valoresDoTitulo(db, titulo, workstationToday());
    return v ? QVariant(v->pago) : QVariant();
}

// Goes straight to the payments because the target currency can differ from the title's. Here a
// missing date means no limit, not today as in the functions below.
QVariant VALOR_LIQUIDADO(const db::Database& db, double titulo, const QVariant& data, const QVariant& indice)
{
    const QHash<qint64, TituloValores> lidos = leTitulosValores(db, {qint64(titulo)});
    if (lidos.isEmpty())
        return {};
    const TituloValores& t = lidos.begin().value();
    // Null, 0 or a negative index falls back to the title's own.
    const qint64 destino = db::convert::toFloat(indice) > 0 ? qint64(db::convert::toFloat(indice)) : t.indice;
    CotacoesTitulos cotacoes(db);
    return liquidadoTituloNoIndice(t, db::convert::toDate(data), destino, moedaNacionalTitulos(db), cotacoes);
}

QVariant VALOR_ABERTO(const db::Database& db, double titulo, const QVariant& data)
{
    const auto v = valoresDoTitulo(db, titulo, diaOuHojeTitulo(data));
    return v ? QVariant(v->aberto) : QVariant();
}

QVariant VALOR_LIQUIDO(const db::Database& db, double titulo, const QVariant& data)
{
    const auto v = valoresDoTitulo(db, titulo, diaOuHojeTitulo(data));
    return v ? QVariant(v->liquido) : QVariant();
}

QVariant VALOR_ATUALIZADO(const db::Database& db, double titulo, const QVariant& data)
{
    const auto v = valoresDoTitulo(db, titulo, diaOuHojeTitulo(data));
    return v ? QVariant(v->atualizado) : QVariant();
}

namespace {

// One column of the party's selected titles, as texts, in the receipt's order.
QStringList colunaTitulosParte(const db::Database& db, const char* coluna, bool data, double codigoParte, const QVariant& dataPagamento)
{
    // Without a valid day TODAS is 1 and the payment test is passed over; the dates of 1900 then
    // merely fill the parameters.
    const QDate dia = db::convert::toDate(dataPagamento);
    // The selection comes from the rows of CLAUSULA_IN under key 0. A client code of 0 counts as
    // none, so such a title belongs to its supplier. `coluna` becomes part of the statement itself
    // and must remain a fixed column name.
    auto q = consulta(db,
                      QStringLiteral("SELECT T.%1 FROM KAVRO_FIN.TITULO_PAGAR T"
                                     " WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 0)"
                                     "   AND COALESCE(NULLIF(T.CODIGO_CLIENTE, 0), T.CODIGO_FORNECEDOR) = :PARTE"
                                     "   AND (:TODAS = 1 OR EXISTS (SELECT 1 FROM KAVRO_FIN.PAGAMENTO_TITULO P"
                                     "        WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                                     "          AND P.DATA_PAGAMENTO >= :DIA AND P.DATA_PAGAMENTO < :DIA_SEGUINTE))"
                                     " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_PAGAR")
                          .arg(QLatin1String(coluna)),
                      {{"PARTE", codigoParte},
                       {"TODAS", dia.isValid() ? 0 : 1},
                       {"DIA", dia.isValid() ? QVariant(dia) : QVariant(QDate(1900, 1, 1))},
                       {"DIA_SEGUINTE", dia.isValid() ? QVariant(dia.addDays(1)) : QVariant(QDate(1900, 1, 2))}});
    QStringList r;
    for (q->first(); !q->eof(); q->next()) {
        const db::Field& f = q->field(0);
        // Nulls and blank texts are left out, so the entries of two columns need not line up by
        // position.
        if (f.isNull())
            continue;
        const QString texto = data ? f.asDate().toString(QStringLiteral("dd/MM/yyyy")) : f.asString().trimmed();
        if (!texto.isEmpty())
            r << texto;
    }
    return r;
}

} // namespace

QString concatena_numero_titulo(const db::Database& db, double codigoParte, const QVariant& dataPagamento)
{
    // The four texts differ only in the column and in whether it is written as a date; selection
    // and order are common to them.
    return colunaTitulosParte(db, "NUMERO_TITULO", false, codigoParte, dataPagamento).join(QStringLiteral(", "));
}

QString concatena_data_emissao(const db::Database& db, double codigoParte, const QVariant& dataPagamento)
{
    return colunaTitulosParte(db, "DATA_EMISSAO", true, codigoParte, dataPagamento).join(QStringLiteral(", "));
}

QString concatena_data_vencimento(const db::Database& db, double codigoParte, const QVariant& dataPagamento)
{
    return colunaTitulosParte(db, "DATA_VENCIMENTO", true, codigoParte, dataPagamento).join(QStringLiteral(", "));
}

QString CONCATENA_OBS_TITULO_RECIBO(const db::Database& db, double codigoParte, const QVariant& dataPagamento)
{
    return colunaTitulosParte(db, "OBSERVACAO", false, codigoParte, dataPagamento).join(QStringLiteral(", "));
}

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR
