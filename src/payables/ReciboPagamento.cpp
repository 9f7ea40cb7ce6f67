/*
 * Gathers the figures and texts of supplier and client payment receipts from the finance tables.
 * leTitulosRecibo reads the selected titles and agrupaRecibos folds them into receipts, adding up
 * the charges that encargosTituloRecibo works out for each title. The payment lines, the paid
 * total, the dated history and the last payment date all come from leEventosRecibo, so they share
 * one rule for what counts as a payment. The titles and transactions to work on are not passed to
 * the title query: they are read from KAVRO.CLAUSULA_IN, under keys 0, 12 and 99, which must be
 * filled before the queries run. Passing the same `transacao` to each call keeps titles and
 * payments on the same basis.
 */
#include "payables/ReciboPagamento.h"

#include "core/U_KAVRO_Texto.h"
#include "core/U_Utilitarios_Numeros.h"
#include "dbpackages/FORMATA_CNPJ.h"
#include "dbpackages/KAVRO_FIN.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <algorithm>

namespace kavro::payables {

namespace {

// Spliced into the title query as its IN list: the titles to print are the numbers stored under
// key 0. With no rows there, no title is read.
const QString kSelecaoRecibo = QStringLiteral("(SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 0)");
// The write-off types that pay a title.
const QString kTipoBaixaPaga = QStringLiteral("TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')");

// The trimming matters beyond looks: codes read this way are compared with literals such as "T" or
// "29", and a padded value would not match.
QString textoRecibo(db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString().trimmed(); }
double numeroRecibo(db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asFloat(); }
QDate diaRecibo(db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asDate(); }

// A number as the database's "FM99G999G990D00" writes it in the Brazilian settings.
QString valorFmRecibo(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

// Writes the keys as an SQL list: {12, 345} gives "12, 345". The cast to an integer avoids the
// exponent form, since a double of 1234567 would otherwise be written as 1.23457e+06. An empty
// list gives NULL, because IN (NULL) is valid SQL that matches no row while IN () is an error.
QString listaChaves(const std::vector<double>& titulos)
{
    QStringList r;
    for (double t : titulos)
        r << QString::number(qlonglong(t));
    return r.isEmpty() ? QStringLiteral("NULL") : r.join(QStringLiteral(", "));
}

// In transaction mode a payment counts only when a payment transaction listed under key 12 made it.
QString naTransacaoRecibo(const char* chavePagamento, const char* pagamento)
{
    // %1 is the key column in the transaction table and %2 the payment key of the outer query. The
    // text brings in the parameter :TRANSACAO, so a query that splices it has to bind it; 0
    // switches the condition off.
    return QStringLiteral("   AND (:TRANSACAO = 0 OR EXISTS (SELECT 1 FROM KAVRO_FIN.TRANSACAO_PAGAR_EFETUADA X WHERE X.%1 = %2"
                          " AND X.ID_TRANSACAO_PAGAR_EFETUADA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 12)))")
        .arg(QLatin1String(chavePagamento), QLatin1String(pagamento));
}

// The numeric complements of the occurrences that update a title's abatement, as payment events
// "(OCOR.)"; a complement that is not a number is no event.
void leOcorrenciasRecibo(const QString& chaves, std::vector<PagamentoRecibo>& eventos)
{
    // `chaves` goes into the SQL as text, so it has to be a list made by listaChaves. The date
    // order is only for these rows; leEventosRecibo sorts again after joining them to the
    // payments.
    db::Query q;
    q.sql() << "SELECT /*PRG #4043*/ H.SEQUENCIAL_TITULO_PAGAR, H.DATA, H.COMPLEMENTO, O.DESCRICAO"
            << "  FROM KAVRO_FIN.HISTORICO_OCORRENCIA H"
            << "  JOIN KAVRO_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
            << QStringLiteral(" WHERE H.SEQUENCIAL_TITULO_PAGAR IN (%1)").arg(chaves)
            << "   AND O.COMPLEMENTO = 1 AND O.TIPO_COMPLEMENTO = 'N' AND O.ATUALIZA_TITULO = 1 AND O.CAMPO_MODIFICACAO = 'A'"
            << " ORDER BY H.DATA, H.ID_HISTORICO_OCORRENCIA";
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // NaN serves as the "not a number" mark so that a complement of "0" is still told apart
        // from free text and kept as an event of value zero.
        const double valor = core::textoParaNumero(textoRecibo(q, "COMPLEMENTO"), qQNaN());
        if (qIsNaN(valor))
            continue;
        PagamentoRecibo p;
        p.titulo = numeroRecibo(q, "SEQUENCIAL_TITULO_PAGAR");
        p.data = q.fieldByName(QStringLiteral("DATA")).asDateTime().date();
        p.valorLiquido = valor;
        p.tipo = textoRecibo(q, "DESCRICAO");
        p.documento = QStringLiteral("(OCOR.)");
        // The title's number and settlement date are left unset here; leEventosRecibo fills them
        // from the data it has already loaded for the same keys.
        eventos.push_back(p);
    }
}

// The paying events of the titles (keys of our own, spliced): title and invoice payments of paying
// write-off types, with what their descriptions need. `todos`: the events of the receipt's payment
// lines, where a reversed payment keeps its line and its reversal adds one of the opposite value,
// and outside transaction mode the occurrences "(OCOR.)"; otherwise reversed payments are left out.
std::vector<PagamentoRecibo> leEventosRecibo(const std::vector<double>& titulos, const QDate& dia, bool transacao, bool todos = false)
{
    // The same key list feeds the payments, the title data and the occurrences, so the three reads
    // cover the same titles.
    const QString chaves = listaChaves(titulos);
    // The two filters differ only in alias and key column. Each is used twice, for the payments
    // and for their reversals, so a reversal is listed only if its payment passes the same
    // conditions.
    const QString filtroTitulo = QStringLiteral(" WHERE P.SEQUENCIAL_TITULO_PAGAR IN (%1) AND %2").arg(chaves, kTipoBaixaPaga)
        + naTransacaoRecibo("ID_PAGAMENTO_TITULO", "P.ID_PAGAMENTO_TITULO");
    const QString filtroFatura = QStringLiteral(" WHERE F.SEQUENCIAL_TITULO_PAGAR IN (%1) AND %2").arg(chaves, kTipoBaixaPaga)
        + naTransacaoRecibo("ID_PAGAMENTO_FATURA", "F.ID_PAGAMENTO_FATURA");
    const char* pagamentoTitulo = "  FROM KAVRO_FIN.PAGAMENTO_TITULO P"
                                  "  JOIN KAVRO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA";
    // Left joins, so a payment with no bank movement or no bank account still gives a row, with
    // the bank columns null.
    const char* bancoDoMovimento = "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE"
                                   "  LEFT JOIN KAVRO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
                                   "  LEFT JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = AG.CODIGO_BANCO";
    const char* pagamentoFatura = "  FROM KAVRO_FIN.PAGAMENTO_FATURA F"
                                  "  JOIN KAVRO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA"
                                  "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR"
                                  "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO";
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ 'T' KIND, P.SEQUENCIAL_TITULO_PAGAR, P.DATA_PAGAMENTO, P.VALOR_LIQUIDO, P.OBSERVACAO,"
            << "       P.CODIGO_TIPO_BAIXA, TB.DESCRICAO DESCRICAO_TIPO, M.ESPECIE, M.DOCUMENTO, B.CODIGO_BANCO, B.NOME NOME_BANCO"
            << pagamentoTitulo
            << "  LEFT JOIN KAVRO_FIN.MOVIMENTO_BANCARIO M ON M.ID_MOVIMENTO_BANCARIO = P.ID_MOVIMENTO_BANCARIO" << bancoDoMovimento
            << filtroTitulo
            << "   AND (:TODOS = 1 OR NOT EXISTS (SELECT 1 FROM KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO E WHERE E.ID_PAGAMENTO_TITULO = P.ID_PAGAMENTO_TITULO))"
            << " UNION ALL"
            << " SELECT 'ET' KIND, P.SEQUENCIAL_TITULO_PAGAR, E.DATA_ESTORNO, -P.VALOR_LIQUIDO, P.OBSERVACAO,"
            << "       P.CODIGO_TIPO_BAIXA, TB.DESCRICAO, M.ESPECIE, M.DOCUMENTO, B.CODIGO_BANCO, B.NOME"
            << pagamentoTitulo
            << "  JOIN KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO E ON E.ID_PAGAMENTO_TITULO = P.ID_PAGAMENTO_TITULO"
            << "  LEFT JOIN KAVRO_FIN.MOVIMENTO_BANCARIO M ON M.ID_MOVIMENTO_BANCARIO = E.ID_MOVIMENTO_BANCARIO" << bancoDoMovimento
            << filtroTitulo << "   AND :TODOS = 1"
            << " UNION ALL"
            << " SELECT 'F' KIND, F.SEQUENCIAL_TITULO_PAGAR, F.DATA_PAGAMENTO, F.VALOR_LIQUIDO, F.OBSERVACAO,"
            << "       F.CODIGO_TIPO_BAIXA, TB.DESCRICAO, ET.CODIGO_ESPECIE, T.NUMERO_TITULO, CAST(NULL AS NUMERIC), CAST(NULL AS VARCHAR(100))"
            << pagamentoFatura << filtroFatura
            << "   AND (:TODOS = 1 OR NOT EXISTS (SELECT 1 FROM KAVRO_FIN.ESTORNO_PAGAMENTO E WHERE E.ID_PAGAMENTO_FATURA = F.ID_PAGAMENTO_FATURA))"
            << " UNION ALL"
            << " SELECT 'EF' KIND, F.SEQUENCIAL_TITULO_PAGAR, E.DATA_ESTORNO, -F.VALOR_LIQUIDO, F.OBSERVACAO,"
            << "       F.CODIGO_TIPO_BAIXA, TB.DESCRICAO, ET.CODIGO_ESPECIE, T.NUMERO_TITULO, CAST(NULL AS NUMERIC), CAST(NULL AS VARCHAR(100))"
            << pagamentoFatura << "  JOIN KAVRO_FIN.ESTORNO_PAGAMENTO E ON E.ID_PAGAMENTO_FATURA = F.ID_PAGAMENTO_FATURA"
            << filtroFatura << "   AND :TODOS = 1"
            << " ORDER BY 3, 2";
    q.paramByName(QStringLiteral("TRANSACAO")).setAsInteger(transacao ? 1 : 0);
    q.paramByName(QStringLiteral("TODOS")).setAsInteger(todos ? 1 : 0);
    q.open();
    db::Query t;
    t.sql() << QStringLiteral("SELECT /*PRG #4044*/ T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_BAIXA, I.CIFRA FROM KAVRO_FIN.TITULO_PAGAR T"
                              " LEFT JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE"
                              " WHERE T.SEQUENCIAL_TITULO_PAGAR IN (%1)")
                   .arg(chaves);
    t.open();
    struct DadosTitulo {
        QString numero, cifra;
        QDate baixa;
    };
    // Title data is loaded once per key instead of joined to each payment. The key is an integer
    // because the doubles read from the fields are not suited to hashing; a key not found yields
    // an empty number, an empty currency sign and an invalid date.
    QHash<qint64, DadosTitulo> dados;
    for (t.first(); !t.eof(); t.next())
        dados.insert(qint64(numeroRecibo(t, "SEQUENCIAL_TITULO_PAGAR")),
                     {textoRecibo(t, "NUMERO_TITULO"), textoRecibo(t, "CIFRA"), diaRecibo(t, "DATA_BAIXA")});

    // Keeps, beside the event handed back, the raw columns needed only to build its description in
    // the second pass.
    struct Lido {
        PagamentoRecibo p;
        QString kind, tipoBaixa, descricaoTipo, banco, nomeBanco;
    };
    std::vector<Lido> lidos;
    // Payments per title, counted over the whole first pass. The second pass needs the finished
    // count, which is why the rows are stored before any is handed out.
    QHash<qint64, int> porTitulo;
    for (q.first(); !q.eof(); q.next()) {
        Lido l;
        l.kind = textoRecibo(q, "KIND");
        l.p.titulo = numeroRecibo(q, "SEQUENCIAL_TITULO_PAGAR");
        l.p.data = diaRecibo(q, "DATA_PAGAMENTO");
        l.p.valorLiquido = numeroRecibo(q, "VALOR_LIQUIDO");
        l.p.observacao = textoRecibo(q, "OBSERVACAO");
        l.tipoBaixa = textoRecibo(q, "CODIGO_TIPO_BAIXA");
        l.descricaoTipo = textoRecibo(q, "DESCRICAO_TIPO");
        // A null bank stays empty, where reading it as a number would print bank 0.
        l.banco = q.fieldByName(QStringLiteral("CODIGO_BANCO")).isNull() ? QString() : QString::number(qlonglong(numeroRecibo(q, "CODIGO_BANCO")));
        l.nomeBanco = textoRecibo(q, "NOME_BANCO");
        const DadosTitulo d = dados.value(qint64(l.p.titulo));
        l.p.numeroTitulo = d.numero;
        l.p.baixa = d.baixa;
        const QString especie = textoRecibo(q, "ESPECIE");
        // The "(kind) number" shape is relied on below: the description takes what follows the
        // first space, so "(CH) 123" gives "123".
        l.p.documento = QStringLiteral("(") + especie + QStringLiteral(") ") + textoRecibo(q, "DOCUMENTO");
        l.p.tipo = l.descricaoTipo;
        // Reversals are not counted, as they are not payments of their own. The count later
        // decides between "final" and "total" in referenciaPagamentoRecibo.
        if (l.kind == QLatin1String("T") || l.kind == QLatin1String("F"))
            porTitulo[qint64(l.p.titulo)]++;
        lidos.push_back(l);
    }
    std::vector<PagamentoRecibo> r;
    for (Lido& l : lidos) {
        // Taken from all the dates read, before the day filter, so a title paid on two days has 2
        // even when just one of those days is asked for.
        l.p.qtdBaixas = porTitulo.value(qint64(l.p.titulo));
        // An invalid `dia` means no filter at all. A caller that wants nothing for a missing date
        // must pass a valid date that matches no payment, as historicoPagamentoRecibo does.
        if (dia.isValid() && l.p.data != dia)
            continue;
        // the description of the dated layouts
        QString d = l.descricaoTipo;
        // Write-off type 29 is described without a document number.
        if (l.tipoBaixa != QLatin1String("29"))
            d += QStringLiteral(" Nº ") + l.p.documento.section(QLatin1Char(' '), 1);
        d += QStringLiteral(" do Banco ") + l.banco + QStringLiteral(" - ") + l.nomeBanco;
        // Counts over the unfiltered rows, including this one, so the result is at least 1. Above
        // 1, the same title has several events of the same kind on the same day, whose
        // descriptions could read alike, so the amount is added: payments of 50 and 70 end in
        // "50,00" and "70,00", after the title's currency sign.
        const auto mesmos = std::count_if(lidos.begin(), lidos.end(), [&](const Lido& o) {
            return o.kind == l.kind && o.p.titulo == l.p.titulo && o.p.data == l.p.data;
        });
        if (mesmos > 1)
            d += QStringLiteral(" no valor de ") + dados.value(qint64(l.p.titulo)).cifra + valorFmRecibo(l.p.valorLiquido);
        l.p.descricao = d;
        r.push_back(l.p);
    }
    // The occurrences carry no link to a payment transaction, so they are left out in transaction
    // mode.
    if (todos && !transacao) {
        // The old size, not an iterator, marks where the occurrences begin, because appending can
        // reallocate the vector.
        const auto antes = r.size();
        leOcorrenciasRecibo(chaves, r);
        for (auto i = r.begin() + qsizetype(antes); i != r.end(); ++i) {
            i->numeroTitulo = dados.value(qint64(i->titulo)).numero;
            i->baixa = dados.value(qint64(i->titulo)).baixa;
        }
        // The sort must be stable: on the same day the payments stay ahead of the occurrences and
        // keep the title order the query gave them.
        std::stable_sort(r.begin(), r.end(), [](const PagamentoRecibo& a, const PagamentoRecibo& b) { return a.data < b.data; });
    }
    return r;
}

} // namespace

// Case and outer spaces do not matter, so " layout_c " gives C. An empty or unknown setting falls
// back to A, which means a new layout needs its own test here or it prints as A.
LayoutRecibo layoutRecibo(const QString& configuracao)
{
    const QString c = configuracao.trimmed().toUpper();
    if (c == QLatin1String("LAYOUT_B"))
        return LayoutRecibo::B;
    if (c == QLatin1String("LAYOUT_C"))
        return LayoutRecibo::C;
    if (c == QLatin1String("LAYOUT_D"))
        return LayoutRecibo::D;
    if (c == QLatin1String("LAYOUT_E"))
        return LayoutRecibo::E;
    if (c == QLatin1String("LAYOUT_F"))
        return LayoutRecibo::F;
    return LayoutRecibo::A;
}

bool reciboDatado(LayoutRecibo layout) { return layout == LayoutRecibo::C || layout == LayoutRecibo::D; }

// Returns a null value of date type for an invalid date, one before 1970 or one more than 3650
// days after `hoje`. Both limits themselves are accepted: 1 January 1970 and exactly 3650 days
// ahead pass through unchanged.
QVariant dataParametroRecibo(const QDate& data, const QDate& hoje)
{
    if (!data.isValid() || data < QDate(1970, 1, 1) || data > hoje.addDays(3650))
        return QVariant(QMetaType(QMetaType::QDate));
    return data;
}

// The day is written without a leading zero, as in "5 de ...". An invalid date would give zeros
// for day, month and year, so callers must settle on a valid one first, as agrupaRecibos does.
QString dataPorExtensoRecibo(const QDate& data)
{
    return QStringLiteral("%1 de %2 de %3").arg(data.day()).arg(core::nomeMes(data.month())).arg(data.year());
}

// An unknown company gives back the default-constructed record, not an error.
EmpresaRecibo leEmpresaRecibo(double codigoEmpresa)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4043*/ E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.UF, E.ENDERECO, E.NUMERO, E.CIDADE, E.CEP, E.FONE, E.CGC,"
            << "       E.TIPO_PESSOA, E.INSCRICAO_ESTADUAL FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :empresa";
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    EmpresaRecibo e;
    if (q.isEmpty())
        return e;
    e.codigo = numeroRecibo(q, "CODIGO_EMPRESA");
    e.razaoSocial = textoRecibo(q, "RAZAO_SOCIAL");
    e.uf = textoRecibo(q, "UF");
    // The fields do not follow the column names: `filial` holds street and number, `endereco` the
    // city and postal code, and `fax` the FONE column. Change them with the printed layout in
    // mind.
    e.filial = (textoRecibo(q, "ENDERECO") + QLatin1Char(' ') + textoRecibo(q, "NUMERO")).trimmed();
    e.cidade = textoRecibo(q, "CIDADE");
    e.endereco = e.cidade + QStringLiteral("-") + textoRecibo(q, "CEP");
    e.cidadeUf = e.cidade + QStringLiteral(" - ") + e.uf;
    e.fax = textoRecibo(q, "FONE");
    e.cgc = textoRecibo(q, "CGC");
    // the printed tax id, applied after the row is read
    e.cgcFormatado = dbpackages::FORMATA_CNPJ(e.cgc).toString();
    e.inscricaoEstadual = textoRecibo(q, "INSCRICAO_ESTADUAL");
    return e;
}

// `porTitulo` changes only how the fine is found: as the title's own amount when overdue, or as a
// daily amount times the days counted from the due date.
EncargosRecibo encargosTituloRecibo(const TituloRecibo& t, const QDate& hoje, bool porTitulo)
{
    EncargosRecibo e;
    e.juros = t.juros;
    e.abatimento = t.abatimento;
    // Lateness is measured from the original due date, not the current one. Due on 1 March with
    // `hoje` 11 March and a daily charge of 2, diasAtraso is 10 and mora 20. On the due date
    // itself neither this nor the early discount applies, as both comparisons are strict.
    if (t.vencimentoOriginal.isValid() && t.vencimentoOriginal < hoje) {
        e.diasAtraso = int(t.vencimentoOriginal.daysTo(hoje));
        e.multa = porTitulo ? 0 : t.multa;
        e.mora = e.diasAtraso * t.moraDiaria;
    }
    if (t.liquido != t.valor && t.vencimento.isValid()) {
        // For a settled title the days stop at the settlement date, so a receipt printed again
        // later gives the same count.
        const QDate ate = t.baixa.isValid() ? t.baixa : hoje;
        const double dias = double(t.vencimento.daysTo(ate));
        e.desconto = dias * t.desconto;
        if (porTitulo)
            e.multa = dias * t.multa;
    }
    // The mirror of lateness: with 5 days left to the original due date and a daily discount of 2,
    // descontoDiario is 10.
    if (t.vencimentoOriginal.isValid() && t.vencimentoOriginal > hoje)
        e.descontoDiario = double(hoje.daysTo(t.vencimentoOriginal)) * t.descontoDiario;
    return e;
}

// With `datado`, a title needs a payment on the given day, and the transaction condition sits
// inside that same test, so it narrows the titles only when dated. Titles of companies outside
// EMPRESAS_PERMITIDAS are dropped even if selected. The order puts a client code of 0 on a par
// with null and falls back to the supplier, matching how `cliente` is decided below.
std::vector<TituloRecibo> leTitulosRecibo(const QVariant& data, bool datado, const QDate& hoje, bool transacao)
{
    const QDate dia = db::convert::toDate(data);
    db::Query q;
    q.sql() << "SELECT /*PRG #4043*/ T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR, T.NUMERO_TITULO, T.OBSERVACAO,"
            << "       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_BAIXA, T.VALOR, T.MULTA, T.MORA_DIARIA,"
            << "       T.VALOR_JUROS, T.DESCONTO, T.ABATIMENTO, T.DESCONTO_DIARIO,"
            << "       F.TIPO_PESSOA F_TIPO, F.RAZAO_SOCIAL F_RAZAO, F.ENDERECO F_ENDERECO, F.UF F_UF, F.CIDADE F_CIDADE, F.CGC F_CGC,"
            << "       F.TELEFONE F_FONE, F.CODIGO_BANCO F_BANCO, F.CODIGO_AGENCIA F_AGENCIA, F.DIGITO_AGENCIA F_DIGITO_AGENCIA,"
            << "       F.CONTA_CORRENTE_FORNECEDOR F_CONTA, F.DIGITO_CONTA_CORRENTE F_DIGITO_CONTA,"
            << "       C.TIPO_PESSOA C_TIPO, C.RAZAO_SOCIAL C_RAZAO, C.ENDERECO C_ENDERECO, C.NUMERO C_NUMERO, C.UF C_UF, C.CIDADE C_CIDADE,"
            << "       C.CGC C_CGC, C.FONE C_FONE,"
            << "       (SELECT COALESCE(SUM(TT.VALOR_LIQUIDO), 0) FROM KAVRO_FIN.TEMP_TRANSACAO_TITULO_PAGAR TT"
            << "         WHERE TT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
            << "           AND TT.ID_TRANSACAO IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 99)) LIQUIDO_TRANSACAO"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
            << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR IN " + kSelecaoRecibo
            << "   AND T.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS P)"
            << "   AND (:DATADO = 0 OR EXISTS (SELECT 1 FROM KAVRO_FIN.PAGAMENTO_TITULO PT WHERE PT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
            << "        AND PT.DATA_PAGAMENTO >= :DIA AND PT.DATA_PAGAMENTO < :DIA_SEGUINTE" << naTransacaoRecibo("ID_PAGAMENTO_TITULO", "PT.ID_PAGAMENTO_TITULO")
            << "       ))"
            << " ORDER BY COALESCE(NULLIF(T.CODIGO_CLIENTE, 0), T.CODIGO_FORNECEDOR), T.DATA_VENCIMENTO, T.NUMERO_TITULO";
    q.paramByName(QStringLiteral("DATADO")).setAsInteger(datado ? 1 : 0);
    q.paramByName(QStringLiteral("TRANSACAO")).setAsInteger(transacao ? 1 : 0);
    // The day is a half-open range, so payments stored with a time of day still fall in it. Both
    // parameters are bound even when undated, where DATADO = 0 makes them irrelevant; a dated call
    // without a valid date looks at 1 January 1900.
    q.paramByName(QStringLiteral("DIA")).setAsDate(dia.isValid() ? dia : QDate(1900, 1, 1));
    q.paramByName(QStringLiteral("DIA_SEGUINTE")).setAsDate(dia.isValid() ? dia.addDays(1) : QDate(1900, 1, 2));
    q.open();
    std::vector<TituloRecibo> r;
    for (q.first(); !q.eof(); q.next()) {
        TituloRecibo t;
        t.chave = numeroRecibo(q, "SEQUENCIAL_TITULO_PAGAR");
        t.cliente = numeroRecibo(q, "CODIGO_CLIENTE") != 0;
        t.parte = t.cliente ? numeroRecibo(q, "CODIGO_CLIENTE") : numeroRecibo(q, "CODIGO_FORNECEDOR");
        t.numero = textoRecibo(q, "NUMERO_TITULO");
        t.observacao = textoRecibo(q, "OBSERVACAO");
        t.emissao = diaRecibo(q, "DATA_EMISSAO");
        t.vencimento = diaRecibo(q, "DATA_VENCIMENTO");
        t.vencimentoOriginal = diaRecibo(q, "DATA_VENCIMENTO_ORIGINAL");
        t.baixa = diaRecibo(q, "DATA_BAIXA");
        t.valor = numeroRecibo(q, "VALOR");
        t.multa = numeroRecibo(q, "MULTA");
        t.moraDiaria = numeroRecibo(q, "MORA_DIARIA");
        t.juros = numeroRecibo(q, "VALOR_JUROS");
        t.desconto = numeroRecibo(q, "DESCONTO");
        t.abatimento = numeroRecibo(q, "ABATIMENTO");
        t.descontoDiario = numeroRecibo(q, "DESCONTO_DIARIO");
        // In transaction mode the net value is the sum held in the temporary table for the
        // transactions under key 99, zero if there are none; otherwise it is computed per title as
        // of `hoje`.
        t.liquido = transacao ? numeroRecibo(q, "LIQUIDO_TRANSACAO") : dbpackages::KAVRO_FIN::VALOR_LIQUIDO_PAGAR(q.database(), t.chave, hoje);
        // The prefix picks the client's or the supplier's set of aliases in the row. A field read
        // through `campo` must exist under both prefixes or be guarded by `cliente`, as the house
        // number and the bank data are.
        const char* p = t.cliente ? "C_" : "F_";
        const auto campo = [&](const char* nome) { return textoRecibo(q, (QByteArray(p) + nome).constData()); };
        t.tipoPessoa = campo("TIPO");
        t.razaoSocial = campo("RAZAO");
        t.endereco = t.cliente ? (campo("ENDERECO") + QLatin1Char(' ') + campo("NUMERO")).trimmed() : campo("ENDERECO");
        t.uf = campo("UF");
        t.cidade = campo("CIDADE");
        t.cnpj = dbpackages::FORMATA_CNPJ(campo("CGC")).toString();
        t.fone = campo("FONE");
        if (!t.cliente) {
            t.codigoBanco = campo("BANCO");
            t.agencia = campo("AGENCIA") + QStringLiteral("-") + campo("DIGITO_AGENCIA");
            t.conta = campo("CONTA") + QStringLiteral("-") + campo("DIGITO_CONTA");
        }
        r.push_back(t);
    }
    return r;
}

// One receipt per party code and settled state, in order of first appearance. Open titles of 100
// and 50 and a settled one of 30 for the same party give two receipts, with valorTotal 150 and 30;
// in transaction mode each title has its own, so three.
std::vector<ParteRecibo> agrupaRecibos(const std::vector<TituloRecibo>& titulos, const QVariant& data, const QDate& hoje, bool transacao)
{
    std::vector<ParteRecibo> r;
    const QDate dia = db::convert::toDate(data);
    for (const TituloRecibo& t : titulos) {
        const bool liquidado = t.baixa.isValid();
        auto it = std::find_if(r.begin(), r.end(), [&](const ParteRecibo& p) {
            // front() is valid here because each new receipt gets its first title before the next
            // search runs.
            return p.codigo == t.parte && p.baixaLiquidada == liquidado && (!transacao || p.titulos.front() == t.chave);
        });
        if (it == r.end()) {
            ParteRecibo p;
            p.codigo = t.parte;
            p.baixaLiquidada = liquidado;
            // Name, address and bank data on the receipt are those of the first title in the
            // group.
            p.dados = t;
            p.atualEmissao = dataPorExtensoRecibo(dia.isValid() ? dia : hoje);
            const db::Query conexao;
            const db::Database& base = conexao.database();
            p.numeros = dbpackages::PKG_TITULO_PAGAR::concatena_numero_titulo(base, t.parte, data);
            p.emissoes = dbpackages::PKG_TITULO_PAGAR::concatena_data_emissao(base, t.parte, data);
            p.vencimentos = dbpackages::PKG_TITULO_PAGAR::concatena_data_vencimento(base, t.parte, data);
            p.observacao = dbpackages::PKG_TITULO_PAGAR::CONCATENA_OBS_TITULO_RECIBO(base, t.parte, data);
            r.push_back(p);
            // Appending may move the elements, so the iterator is taken again before the sums
            // below use it.
            it = r.end() - 1;
        }
        const EncargosRecibo e = encargosTituloRecibo(t, hoje);
        it->titulos.push_back(t.chave);
        it->valorLiquido += t.liquido;
        it->acrescimos += e.acrescimos();
        it->descontos += e.descontos();
        it->valorTotal += t.valor;
        // In transaction mode the title value shown is what the transaction pays, not the face
        // value, while valorTotal keeps the face value in both modes.
        it->valorTitulo += transacao ? t.liquido : t.valor;
    }
    return r;
}

// Fixed-width columns, cut when too long: the type fills 30 characters and the document 35. The
// labels take 6 and 11 of them, leaving 24 for the text in each.
std::vector<PagamentoRecibo> formasPagamentoRecibo(const std::vector<double>& titulos, bool transacao)
{
    std::vector<PagamentoRecibo> r = leEventosRecibo(titulos, QDate(), transacao, true);
    for (PagamentoRecibo& p : r) {
        p.tipo = (QStringLiteral("Tipo: ") + p.tipo).leftJustified(30, QLatin1Char(' '), true);
        p.documento = (QStringLiteral("Documento: ") + p.documento).leftJustified(35, QLatin1Char(' '), true);
    }
    return r;
}

// Sums the same events that formasPagamentoRecibo lists, so the total agrees with the printed
// lines: a reversed payment of 100 adds 100 and -100, and outside transaction mode the occurrences
// count too.
double valorPagoRecibo(const std::vector<double>& titulos, bool transacao)
{
    double soma = 0;
    for (const PagamentoRecibo& p : leEventosRecibo(titulos, QDate(), transacao, true))
        soma += p.valorLiquido;
    return soma;
}

std::vector<PagamentoRecibo> historicoPagamentoRecibo(const std::vector<double>& titulos, const QDate& data, bool transacao)
{
    // An invalid date would ask leEventosRecibo for all days, so year 1 is passed instead and the
    // history comes back empty. Reversed payments are left out here.
    return leEventosRecibo(titulos, data.isValid() ? data : QDate(1, 1, 1), transacao);
}

// Paid on the 3rd and the 10th and settled on the 10th, a title reads "parcial" on the receipt of
// the 3rd and "final" on that of the 10th; with a single payment it reads "total". The validity
// test keeps an open title from matching an invalid `data`.
QString referenciaPagamentoRecibo(const PagamentoRecibo& primeiro, const QDate& data)
{
    const bool mesmoDia = primeiro.baixa.isValid() && primeiro.baixa == data;
    if (!mesmoDia)
        return QStringLiteral("referente ao pagamento parcial do(s):");
    return primeiro.qtdBaixas > 1 ? QStringLiteral("referente ao pagamento final do(s):") : QStringLiteral("referente ao pagamento total do(s):");
}

// No value means the title has no payment left standing, since reversed ones are not read. It
// works outside transaction mode, so key 12 plays no part.
std::optional<QDate> ultimoPagamentoTitulo(double titulo)
{
    std::optional<QDate> r;
    for (const PagamentoRecibo& p : leEventosRecibo({titulo}, QDate(), false))
        if (p.data.isValid() && (!r || p.data > *r))
            r = p.data;
    return r;
}

} // namespace kavro::payables
