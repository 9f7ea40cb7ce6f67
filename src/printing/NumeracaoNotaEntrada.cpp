/*
 * Assigns the next number of a company's series to an inbound invoice and stores it in one
 * transaction. NumeraNotaEntrada locks the series table, reads the highest number, passes the
 * number through the caller's dataset if that stands on the invoice, updates the three tables and
 * commits. The lock must come before the read, or two stations could take the same number. Dataset
 * and database are kept in step: the cached number is accepted after the commit and put back on
 * failure.
 */
#include "printing/NumeracaoNotaEntrada.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

#include <cmath>
#include <memory>

namespace kavro::printing {

namespace {

const QString kBase = QStringLiteral("Data_Base");

// Rounded to an integer first, because QString::number on a double would write 1234567 as
// "1.23457e+06".
QString textoNumero(double numero) { return QString::number(std::llround(numero)); }

// The invoice dataset when it stands on the invoice printed.
db::Query* datasetDaNota(const ContextoNumeracao& c)
{
    db::Query* q = c.notaEntrada;
    // A dataset that is closed, empty or inserting a new record has no stored invoice to number,
    // so the work then goes through the database alone.
    if (!q || !q->active() || q->isEmpty() || q->state() == db::DatasetState::Insert)
        return nullptr;
    const db::Field* chave = q->findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    // The key must match the invoice being printed, otherwise the number would be posted to
    // whichever record the caller happens to have current.
    if (!chave || chave->isNull() || chave->asFloat() != c.SequencialNotaEntrada)
        return nullptr;
    return q;
}

// The unit of work with the series table locked until it ends, the wait bounded (the database
// layer's setting); the lock statement of the series is the layer's portable one.
std::unique_ptr<db::Transaction> abreUnidadeTravada(const db::Database& d)
{
    // The transaction is started before the lock is requested, so that the lock belongs to it and
    // lasts until it ends.
    auto unidade = std::make_unique<db::Transaction>(d);
    try {
        db::lockTablesExclusive(d, {QStringLiteral("KAVRO_MAT.NOTA_SAIDA_SEQUENCIA")});
    } catch (const db::TableLockTimeout& e) {
        // Same exception type with the user's message in place of the original one; the raw
        // database text is carried along.
        throw db::TableLockTimeout(kSerieEmUso, e.raw());
    }
    return unidade;
}

double leProximoNumero(const db::Database& d, const ContextoNumeracao& c)
{
    db::Query q(d);
    q.sql() = QStringList{"Select " + (c.tag.isEmpty() ? QString() : c.tag + ' ') + "Max(sequencia_nota) + 1 proxima_nota ",
                          "  from kavro_mat.nota_saida_sequencia ", " where codigo_empresa = :empresa "};
    q.paramByName("empresa").setAsFloat(c.CodigoEmpresa);
    q.open();
    // Max over no rows still returns one row, holding null. The null test is therefore what
    // catches a company without a series.
    if (q.isEmpty() || q.field(0).isNull())
        throw Error(semSerieNotas(c.CodigoEmpresa));
    return q.field(0).asFloat();
}

void gravaNumero(const db::Database& d, const ContextoNumeracao& c, double numero)
{
    const QString tag = c.tag.isEmpty() ? QString() : c.tag + ' ';
    db::Query serie(d);
    serie.sql() = QStringList{" UPDATE " + tag + "KAVRO_MAT.NOTA_SAIDA_SEQUENCIA ", "    SET SEQUENCIA_NOTA = :nota     ",
                              "  WHERE CODIGO_EMPRESA = :empresa "};
    serie.paramByName("nota").setAsFloat(numero);
    serie.paramByName("empresa").setAsFloat(c.CodigoEmpresa);
    serie.execSql();

    db::Query nota(d);
    nota.sql() = QStringList{" UPDATE KAVRO_MAT.NOTA_ENTRADA ", "    SET USO_INTERNO  = 'I',  ", "        NOTA_ENTRADA = :nota   "};
    if (c.propriedadeRural)
        nota.sql() << "     , ID_PROPRIEDADE_RURAL = :propriedade ";
    nota.sql() << "  WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada ";
    nota.paramByName("nota").setAsFloat(numero);
    // The parameter exists only when its SET line was added above, so both tests must stay the
    // same.
    if (c.propriedadeRural)
        nota.paramByName("propriedade").setAsFloat(*c.propriedadeRural);
    nota.paramByName("sequencial_nota_entrada").setAsFloat(c.SequencialNotaEntrada);
    // Exactly one invoice must be updated. Otherwise the exception leaves before the commit, and
    // the number is not used up.
    if (nota.execSql() != 1)
        throw Error(QStringLiteral("Nota de entrada %1 não encontrada para numeração.").arg(textoNumero(c.SequencialNotaEntrada)));

    db::Query estoque(d);
    estoque.sql() = QStringList{
        " UPDATE KAVRO_MAT.CONTA_CORRENTE_ESTOQUE ", "    SET DOCUMENTO = :documento ",
        "  WHERE SEQUENCIAL_MATERIAL IN ( SELECT SEQUENCIAL_MATERIAL FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada) "};
    estoque.paramByName("documento").setAsFloat(numero);
    estoque.paramByName("sequencial_nota_entrada").setAsFloat(c.SequencialNotaEntrada);
    estoque.execSql();
}

} // namespace

QString semSerieNotas(double empresa)
{
    return QStringLiteral("Atenção! A empresa %1 não possui série de numeração de notas (KAVRO_MAT.NOTA_SAIDA_SEQUENCIA). "
                          "A nota não foi numerada nem impressa. Por favor verifique!")
        .arg(textoNumero(empresa));
}

double proximoNumeroNota(double ultimoUsado)
{
    double numero = ultimoUsado + 1;
    const QString texto = textoNumero(numero);
    // From 999999 the next is 1000000, whose last six digits are zero, so 1000001 is used. From
    // 99999 the result 100000 has just six digits and stays.
    if (texto.size() > 6 && texto.right(6) == u"000000")
        numero += 1;
    return numero;
}

QString numeroNotaSeisDigitos(double numero)
{
    const QString texto = textoNumero(numero);
    // Shorter numbers are not padded: 42 gives "42", while 1000001 gives "000001".
    return texto.size() > 6 ? texto.right(6) : texto;
}

double NumeraNotaEntrada(const ContextoNumeracao& c)
{
    const db::Database d = c.banco.isValid() ? c.banco : db::Database::named(kBase);
    if (d.inTransaction())
        throw Error(kNumeracaoEmTransacao);
    db::Query* dataset = datasetDaNota(c);
    // Remembered before the dataset is touched, since both ways of undoing the change below need
    // the earlier value.
    const QVariant anterior = dataset ? dataset->fieldByName(QStringLiteral("nota_entrada")).value() : QVariant();
    bool postado = false;
    try {
        std::unique_ptr<db::Transaction> unidade = abreUnidadeTravada(d);
        // the series keeps the last number used: the next is that plus one (and the zero-suffix rule)
        const double numero = proximoNumeroNota(leProximoNumero(d, c) - 1);
        if (dataset) {
            const bool editava = dataset->editing();
            if (!editava)
                dataset->edit();
            try {
                dataset->fieldByName(QStringLiteral("nota_entrada")).setAsFloat(numero);
                dataset->post();
            } catch (...) {
                // If the edit was started here it is cancelled whole. If the caller was already
                // editing, cancelling would throw away their other changes, so just this field is
                // set back.
                if (!editava)
                    dataset->cancel();
                else
                    dataset->fieldByName(QStringLiteral("nota_entrada")).setValue(anterior);
                throw;
            }
            postado = true;
        }
        gravaNumero(d, c, numero);
        unidade->commit();
        // Waits for the commit, because until then the number may still be undone and must not
        // count as stored.
        if (dataset)
            dataset->acceptCachedField(QStringLiteral("nota_entrada"));
        return numero;
    } catch (...) {
        // Reached with postado set when the table updates or the commit failed after the post. A
        // failed post has already been undone by the inner handler.
        if (dataset && postado && !dataset->editing())
            dataset->restoreCachedField(QStringLiteral("nota_entrada"), anterior);
        throw;
    }
}

} // namespace kavro::printing
