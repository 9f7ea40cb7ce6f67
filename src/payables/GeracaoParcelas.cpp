/*
 * Further instalments of a stored payable title are created here, one pass of a loop for each. The
 * current title is read once; each pass then works out a due date, a value and a number, checks
 * them, and writes the new title with its cost rows in one transaction. Nothing undoes the passes
 * already written when a later one stops, so the output structure tells the caller how far the run
 * got. The number, date and apportioning helpers work on plain values without the database, while
 * the other helpers query or write the title and cost tables.
 */
#include "payables/GeracaoParcelas.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/Comandos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::payables {

namespace {

// The columns a new instalment copies from the current title as they are.
const char* const kColunasCopiadasParcela =
    "CODIGO_EMPENHO, CODIGO_FORNECEDOR, MULTA, MORA_DIARIA, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO,"
    " ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, CODIGO_OBJETO_CUSTO, CODIGO_BANCO, DESCONTO_DIARIO,"
    " SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, ID_CONTRATO, VALOR_JUROS, OBSERVACAO, MODALIDADE_PAGAMENTO, CAMPO_LIVRE,"
    " CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, CODIGO_BANCO_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR,"
    " TIPO_DOCUMENTO, FINALIDADE_DOC, TIPO_CONTA, INSTRUCAO, CARTEIRA, FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, NOSSO_NUMERO";

// nota stays a QVariant so that a title without an invoice can be told from a number. Company,
// kind and supplier are kept because, with the title number, they form the key of the duplicate
// check.
struct TituloParcela {
    double valor = 0;
    QString numero;
    QString origem;
    QVariant nota;
    double empresa = 0, especie = 0, fornecedor = 0;
};

TituloParcela leTituloParcela(double titulo)
{
    db::Query q;
    q.sql() << "SELECT /*PRG#6123*/ VALOR, NUMERO_TITULO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_TITULO,"
            << "       CODIGO_FORNECEDOR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo";
    q.paramByName(QStringLiteral("titulo")).setAsFloat(titulo);
    q.open();
    // The values come from the database, not from a form, so the title has to be stored before
    // instalments can be made from it.
    if (q.isEmpty())
        throw Error(QStringLiteral("O título %1 não está gravado.").arg(qlonglong(titulo)));
    TituloParcela t;
    t.valor = q.fieldByName(QStringLiteral("VALOR")).asFloat();
    t.numero = q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
    t.origem = q.fieldByName(QStringLiteral("ORIGEM")).asString();
    t.nota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
    t.empresa = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    t.especie = q.fieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO")).asFloat();
    t.fornecedor = q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    return t;
}

// The invoice's total less what its titles add up to now.
double restoNotaParcela(const QVariant& nota)
{
    // Without an invoice there is nothing to even out; geraParcelas takes 0 as "keep the ordinary
    // value".
    if (nota.isNull())
        return 0;
    db::Query q;
    // New titles inherit SEQUENCIAL_NOTA_ENTRADA, so the sum includes those that earlier passes
    // wrote. That is why the last pass has to ask, not the start of the run. Invoice 100.00,
    // current title 33.33 and one new title of 33.33 leave 33.34 for the last.
    q.sql() << "SELECT /*PRG#6123*/ NVL(N.VALOR_TOTAL, 0) - (SELECT NVL(SUM(T.VALOR), 0) FROM KAVRO_FIN.TITULO_PAGAR T"
            << "                                        WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) RESTO"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :nota";
    q.paramByName(QStringLiteral("nota")).setValue(nota);
    q.open();
    // The result is negative when the titles exceed the invoice; the caller uses it only above 0.
    return q.isEmpty() ? 0 : Redonda(q.field(0).asFloat(), 2);
}

// The new row copies company, kind and supplier from the current title, so testing the new number
// against the current title's values tests the row about to be written. COUNT(*) returns a row
// even when nothing matches, hence no isEmpty test.
bool numeroRepetidoParcela(const QString& numero, const TituloParcela& t)
{
    db::Query q;
    q.sql() << "SELECT /*PRG#6123*/ COUNT(*) QTDE FROM KAVRO_FIN.TITULO_PAGAR"
            << " WHERE NUMERO_TITULO = :numero AND CODIGO_EMPRESA = :empresa AND SEQUENCIAL_ESPECIE_TITULO = :especie"
            << "   AND CODIGO_FORNECEDOR = :fornecedor";
    q.paramByName(QStringLiteral("numero")).setAsString(numero);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(t.empresa);
    q.paramByName(QStringLiteral("especie")).setAsFloat(t.especie);
    q.paramByName(QStringLiteral("fornecedor")).setAsFloat(t.fornecedor);
    q.open();
    return q.field(0).asInteger() > 0;
}

void insereParcela(double novo, double origem, const QDate& vencimento, double valor, const QString& numero, const QString& origemNova,
                   const EntradaParcelas& e)
{
    const bool previsao = origemNova == QLatin1String("P");
    db::Query q;
    // The copied columns go into the INSERT list and the SELECT list from the same constant, which
    // keeps the two in step; a column added there is copied at once. The columns before it are
    // matched by position with the parameters, so both halves have to be changed together. Both
    // due-date columns start with the same date.
    q.sql() << "INSERT /*PRG#6123*/ INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO,"
            << "       VALOR, NUMERO_TITULO, ORIGEM, DATA_EMISSAO, CODIGO_EMPRESA_LOCAL, CODIGO_USUARIO, USUARIO_CRIACAO, "
                   + QLatin1String(kColunasCopiadasParcela) + QLatin1String(")")
            << "SELECT :novo, :vencimento, :vencimento, :valor, :numero, :origem,"
            << (previsao ? QStringLiteral("       :emissao, :local,") : QStringLiteral("       T.DATA_EMISSAO, T.CODIGO_EMPRESA_LOCAL,"))
            << "       :usuario_id, :usuario, " + QLatin1String(kColunasCopiadasParcela)
            << "  FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo";
    q.paramByName(QStringLiteral("novo")).setAsFloat(novo);
    q.paramByName(QStringLiteral("vencimento")).setAsDate(vencimento);
    q.paramByName(QStringLiteral("valor")).setAsFloat(valor);
    q.paramByName(QStringLiteral("numero")).setAsString(numero);
    q.paramByName(QStringLiteral("origem")).setAsString(origemNova);
    // These two parameters exist in the statement only for a forecast, so the binding has to
    // follow the same condition as the text above.
    if (previsao) {
        q.paramByName(QStringLiteral("emissao")).setAsDate(e.emissao);
        q.paramByName(QStringLiteral("local")).setAsFloat(db::convert::toFloat(e.empresaLocal));
    }
    q.paramByName(QStringLiteral("usuario_id")).setAsFloat(core::codigoUsuarioAtual());
    q.paramByName(QStringLiteral("usuario")).setAsString(core::usuarioAtual());
    q.paramByName(QStringLiteral("titulo")).setAsFloat(origem);
    q.execSql();
}

} // namespace

// Splits "1234-2/2024" into prefix "1234", instalment "2" and suffix "2024". Slash and hyphen both
// count as separators, and the suffix may be missing.
NumeroParcela divideNumeroTitulo(const QString& numero)
{
    // One character replaces one, so positions found in lido are valid in numero too.
    const QString lido = QString(numero).replace(QLatin1Char('/'), QLatin1Char('-'));
    const int primeiro = lido.indexOf(QLatin1Char('-'));
    NumeroParcela n;
    // A number without a separator counts as instalment 1, so "1234" is followed by "1234-2".
    if (primeiro < 0) {
        n.prefixo = numero;
        n.parcela = QStringLiteral("1");
        return n;
    }
    n.prefixo = lido.left(primeiro);
    const int segundo = lido.indexOf(QLatin1Char('-'), primeiro + 1);
    if (segundo >= 0) {
        n.parcela = lido.mid(primeiro + 1, segundo - primeiro - 1);
        // Cut from the original text so that slashes inside the suffix survive: "10-2-A/B" keeps
        // "A/B".
        n.sufixo = numero.mid(segundo + 1);
    } else {
        n.parcela = lido.mid(primeiro + 1);
    }
    // Covers "1234-" and "1234--X", where nothing stands in the instalment's place.
    if (n.parcela.isEmpty())
        n.parcela = QStringLiteral("1");
    return n;
}

// Writes the hyphen first and the slash second, whatever the source used: "1234/2/2024" becomes
// "1234-3/2024" for instalment 3.
QString montaNumeroParcela(const NumeroParcela& n, int parcela)
{
    QString r = n.prefixo + QLatin1Char('-') + QString::number(parcela);
    if (!n.sufixo.isEmpty())
        r += QLatin1Char('/') + n.sufixo;
    return r;
}

QDate somaMeses(const QDate& data, int meses)
{
    if (!data.isValid())
        return data;
    const QDate r = data.addMonths(meses);
    // A month's last day stays a last day: 30 April plus one month gives 31 May. Other days are
    // left to addMonths, which shortens them where the month is too short, so 30 January gives the
    // end of February.
    if (data.day() == data.daysInMonth())
        return QDate(r.year(), r.month(), r.daysInMonth());
    return r;
}

// Makes the cost values add up to total. Normally only the last row moves: 60 and 40 with a total
// of 101 become 60 and 41.
std::vector<double> valoresCopiaCusto(const std::vector<double>& origem, double total)
{
    std::vector<double> r = origem;
    if (r.empty())
        return r;
    double soma = 0;
    for (double v : origem)
        soma += v;
    const double ultimo = Redonda(r.back() + total - soma, 2);
    // A single row takes the whole total even at 0 or below, as there is no other row to share
    // with.
    if (ultimo > 0 || r.size() == 1) {
        r.back() = ultimo;
        return r;
    }
    // the last row would fall to 0 or below: every row in proportion to the total
    double distribuido = 0;
    // Writing i + 1 < size leaves out the last row without subtracting from an unsigned size. Rows
    // of 10, 10 and 10 with a total of 10 give 3.33 and 3.33 here. If the old values cancel out to
    // 0, the division is avoided and the last row gets everything.
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        r[i] = soma != 0 ? Redonda(origem[i] * total / soma, 2) : 0;
        distribuido += r[i];
    }
    // Takes up the rounding, 3.34 in that example, so the sum still meets the total.
    r.back() = Redonda(total - distribuido, 2);
    return r;
}

void copiaCustoTitulo(double novoTitulo, double tituloOrigem, double total)
{
    db::Query existe;
    existe.sql() << "SELECT /*PRG#6123*/ COUNT(*) QTDE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo";
    existe.paramByName(QStringLiteral("titulo")).setAsFloat(novoTitulo);
    existe.open();
    // A title that already has cost rows is left alone, so a second call does not double them.
    if (existe.field(0).asInteger() > 0)
        return;
    db::Query origem;
    origem.sql() << "SELECT /*PRG#6123*/ CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, NVL(VALOR, 0) VALOR"
                 << "  FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo ORDER BY ID_CUSTO_TITULO_PAGAR";
    origem.paramByName(QStringLiteral("titulo")).setAsFloat(tituloOrigem);
    origem.open();
    // Two walks are needed: no new value is known until all the old ones are summed. Both follow
    // the same ordered result, so novos[i] belongs to the current row, and the highest
    // ID_CUSTO_TITULO_PAGAR takes the difference.
    std::vector<double> valores;
    for (origem.first(); !origem.eof(); origem.next())
        valores.push_back(origem.fieldByName(QStringLiteral("VALOR")).asFloat());
    const std::vector<double> novos = valoresCopiaCusto(valores, total);
    db::Query grava;
    grava.sql() << "INSERT /*PRG#6123*/ INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO,"
                << "       CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR)"
                << " VALUES (:id, :titulo, :objeto, :empenho, :origem, :historico, :valor)";
    size_t i = 0;
    for (origem.first(); !origem.eof(); origem.next(), ++i) {
        grava.paramByName(QStringLiteral("id")).setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR")));
        grava.paramByName(QStringLiteral("titulo")).setAsFloat(novoTitulo);
        for (const auto& [parametro, campo] : {std::pair{"objeto", "CODIGO_OBJETO_CUSTO"}, std::pair{"empenho", "CODIGO_EMPENHO"},
                                               std::pair{"historico", "ID_HISTORICO"}}) {
            dbpackages::vinculaNumeroOuNulo(grava, QLatin1String(parametro), origem.fieldByName(QLatin1String(campo)).value());
        }
        grava.paramByName(QStringLiteral("origem")).setAsString(origem.fieldByName(QStringLiteral("ORIGEM")).asString());
        grava.paramByName(QStringLiteral("valor")).setAsFloat(novos[i]);
        grava.execSql();
    }
}

// Only a missing or unreadable number stops here. Text such as "2,5", or a value too large for an
// int, raises the error; zero and negative whole numbers are returned as they are.
int quantidadeParcelas(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        ui::dialogs().error(QStringLiteral("Digite a quantidade de parcelas !"));
        throw Abort();
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um número inteiro válido.").arg(t));
    return n;
}

void geraParcelas(const EntradaParcelas& e, SaidaParcelas& saida)
{
    // With a contract the current title is itself the first instalment: 12 instalments mean 11 new
    // titles, against 12 without one.
    const int primeiro = e.contrato ? 1 : 0;
    const TituloParcela atual = leTituloParcela(e.titulo);
    // 4-5
    const double valor = atual.valor;
    // What equal instalments miss of the contract's value: 1000.00 less 3 times 333.33 leaves
    // 0.01, which the last instalment takes, making 333.34.
    const double diferenca = Redonda(e.valorContrato - e.parcelas * valor, 2);
    // A projection in days adds to this running date on each pass. A fixed day is counted from
    // e.base every time: from 30 January the second date is 30 March, whereas chaining through the
    // end of February would give 31 March. With any other setting the base date stays.
    QDate vencimento = e.base;
    const NumeroParcela numero = divideNumeroTitulo(atual.numero);
    bool numerica = false;
    int parcela = numero.parcela.toInt(&numerica);
    // An instalment part that is not a number, such as "A", restarts the count, so the first new
    // title gets 2 with a contract and 1 without.
    parcela = numerica ? parcela : (e.contrato ? 1 : 0);
    const QString origemNova = e.previsao ? QStringLiteral("P") : atual.origem;
    const auto copia = e.copiaCusto ? e.copiaCusto : std::function<void(double, double, double)>(copiaCustoTitulo);
    saida.valorParcela = format::formatFloat(QStringLiteral("##,###,##0.00"), valor);
    // a refusal leaves the key of the last title made
    double ultimoCriado = 0;
    const auto recusa = [&] {
        saida.v_new_sequencial = ultimoCriado;
        throw Abort();
    };
    // 6
    for (int i = 1; i <= e.parcelas - primeiro; ++i) {
        // a. the due date
        if (e.prazo == PrazoParcelas::ProjecaoDias)
            vencimento = vencimento.addDays(e.intervalo);
        else if (e.prazo == PrazoParcelas::DiaFixo)
            vencimento = somaMeses(e.base, i);
        // c.
        if (e.verificaRateio) {
            try {
                e.verificaRateio();
            } catch (...) {
                // Unlike a refusal, an exception here reports key 0, even if earlier passes
                // created titles; criados still counts those.
                saida.v_new_sequencial = 0;
                throw;
            }
        }
        // d.
        if (e.previsao && (e.empresaLocal.isNull() || db::convert::toFloat(e.empresaLocal) == 0)) {
            // Both forecast checks come before the sequence is read, so a refusal here uses up no
            // key.
            ui::dialogs().error(QStringLiteral("É necessário informar a Empresa Local!  "));
            recusa();
        }
        if (e.previsao && !e.emissao.isValid()) {
            ui::dialogs().error(QStringLiteral("É necessário informar data de Emissão!  "));
            recusa();
        }
        // e.
        const double novo = core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR"));
        // Provisional until the row is written: a refusal puts the last created key back, a failed
        // write sets 0.
        saida.v_new_sequencial = novo;
        // f. the last one's value
        double valorNovo = valor;
        // Only the last pass evens out, and never for a forecast. Without a contract the last pass
        // is e.parcelas and the rest comes from the invoice; with one it is e.parcelas - 1 and the
        // rest is diferenca.
        if (!e.contrato && origemNova != QLatin1String("P") && i == e.parcelas) {
            const double resto = restoNotaParcela(atual.nota);
            if (resto > 0) {
                valorNovo = resto;
                saida.valorParcela = format::formatFloat(QStringLiteral("##,###,##0.00"), valorNovo);
            }
        } else if (e.contrato && origemNova != QLatin1String("P") && i == e.parcelas - 1) {
            valorNovo = Redonda(valor + diferenca, 2);
        }
        // g-h. the number
        const QString numeroNovo = montaNumeroParcela(numero, parcela + i);
        if (numeroRepetidoParcela(numeroNovo, atual)) {
            ui::dialogs().warning(QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, "
                                                 "espécie e empresa!"));
            recusa();
        }
        // i-j. the title and its shares, one unit of work
        try {
            // Title and cost rows stand or fall together; a failed cost copy must not leave a
            // title without its shares.
            db::inTransaction(db::Database::named(QStringLiteral("Data_Base")), [&] {
                insereParcela(novo, e.titulo, vencimento, valorNovo, numeroNovo, origemNova, e);
                copia(novo, e.titulo, valorNovo);
            });
        } catch (...) {
            saida.v_new_sequencial = 0;
            throw;
        }
        saida.v_numero_titulo = numeroNovo;
        // Set only after the transaction has returned, so a later refusal reports a title that was
        // really written.
        ultimoCriado = novo;
        ++saida.criados;
    }
    // 7
    ui::dialogs().information(QStringLiteral("Parcelas geradas com sucesso !"));
    // Reached only when no pass threw, so a caller can tell a full run from one that stopped after
    // some titles.
    saida.concluida = true;
}

} // namespace kavro::payables
