/*
 * Builds the invoice form and the database rows that the numbering tests work on, and reads the
 * results back. The form's dataset keeps its edits in a cache and writes them through an update
 * object, while the fixture's helpers go to the tables by SQL, so a test can compare the two.
 * Set-up adds a client's details and a series for company 4 on top of the printing fixture. A test
 * inserts its invoices before linking them to the ledger, because the ledger rows are made from
 * the invoice's items.
 */
#include "NumeracaoTestSupport.h"

namespace kavro::test {

FormaNotaTeste::FormaNotaTeste()
{
    Q_Nota_Entrada.setCachedUpdates(true);
    Q_Nota_Entrada.setUpdateObject(&Upd_Nota_Entrada);
    // The select joins several tables, so the write-back statement is spelled out for NOTA_ENTRADA
    // alone. The row is found by the OLD_ parameter, the key as it was read. USO_INTERNO is
    // selected but not written here.
    Upd_Nota_Entrada.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.NOTA_ENTRADA",
        "   SET NOTA_ENTRADA = :NOTA_ENTRADA, CODIGO_CLIENTE = :CODIGO_CLIENTE, OBSERVACOES = :OBSERVACOES,",
        "       SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA, ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL",
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"};
}

// Can be called again on the same form, as the dataset is closed before its SQL is replaced. The
// list must hold at least one key, because an empty IN () is not valid on every database.
void FormaNotaTeste::abre(const QList<double>& chaves, double atual)
{
    QStringList lista;
    // Fixed notation with no decimals keeps large keys whole; the default format would turn
    // 1000001 into 1e+06.
    for (double c : chaves)
        lista << QString::number(c, 'f', 0);
    Q_Nota_Entrada.close();
    Q_Nota_Entrada.sql() = QStringList{
        "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.CODIGO_EMPRESA, N.CODIGO_CLIENTE, N.OBSERVACOES,",
        "       N.SEQUENCIAL_TRANSPORTADORA, N.ID_PROPRIEDADE_RURAL, N.USO_INTERNO,",
        "       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, F.CGC CGC_FORNECEDOR, CAT.IMPRIME_NOTA_DEVOLUCAO IMPRIME_NOTA",
        "  FROM KAVRO_MAT.NOTA_ENTRADA N",
        "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
        "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE",
        "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR",
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA IN (" + lista.join(", ") + ")",
        " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"};
    Q_Nota_Entrada.open();
    Q_Nota_Entrada.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), atual);
}

void NumeracaoDbTest::SetUp()
{
    ImpressaoDbTest::SetUp();
    // After a skip in the base there may be no database to write to, so nothing more is run.
    if (IsSkipped())
        return;
    exec("UPDATE KAVRO_FIN.CLIENTE SET RAZAO_SOCIAL = 'PECUARIA BOA VISTA LTDA', CGC = '11222333000181',"
         " INSCRICAO_ESTADUAL = '283001122', ENDERECO = 'RODOVIA BR 163', NUMERO = 'KM 12', BAIRRO = 'ZONA RURAL',"
         " CEP = '79000000', CIDADE = 'CAMPO GRANDE', UF = 'MS', FONE = '67 3333-4444' WHERE CODIGO_CLIENTE = 20");
    // A starting series for tests that set none; those that care about the number call defineSerie
    // again.
    defineSerie(4, 1000);
}

void NumeracaoDbTest::defineSerie(int empresa, double ultimo)
{
    // Deleting first leaves one row for the company, so ultimoDaSerie, which takes the maximum,
    // cannot pick up an older and higher number.
    semSerie(empresa);
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA_SEQUENCIA (CODIGO_EMPRESA, SEQUENCIA_NOTA) VALUES (%1, %2)")
             .arg(empresa)
             .arg(QString::number(ultimo, 'f', 0)));
}

void NumeracaoDbTest::semSerie(int empresa)
{
    exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = %1").arg(empresa));
}

void NumeracaoDbTest::ligaEstoque(double chave)
{
    const QString c = QString::number(chave, 'f', 0);
    // The item's own key becomes its ledger key, which gives each item a separate entry. The
    // insert below uses the same key, and documentosEstoque joins on it.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET SEQUENCIAL_MATERIAL = SEQUENCIAL_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + c);
    // 77 is the document before numbering, so a test can tell entries that were rewritten from
    // those left alone.
    exec("INSERT INTO KAVRO_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_MATERIAL, DOCUMENTO)"
         " SELECT SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, 77 FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + c);
}

double NumeracaoDbTest::ultimoDaSerie(int empresa) const
{
    // With no row for the company the maximum is null, which reads as 0 here and looks the same as
    // a series at 0.
    return valor(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) FROM KAVRO_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = %1").arg(empresa))
        .toDouble();
}

double NumeracaoDbTest::numeroDaNota(double chave) const
{
    return valor(QStringLiteral("SELECT NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave))
        .toDouble();
}

// Gives one value per linked item, in ledger key order and with repeats kept, so a two-item
// invoice before numbering yields 77, 77.
QList<double> NumeracaoDbTest::documentosEstoque(double chave) const
{
    db::Query q(db());
    q.sql() << "SELECT E.DOCUMENTO FROM KAVRO_MAT.CONTA_CORRENTE_ESTOQUE E"
            << "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_MATERIAL = E.SEQUENCIAL_MATERIAL"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :K ORDER BY E.SEQUENCIAL_MATERIAL";
    q.paramByName("K").setAsFloat(chave);
    q.open();
    QList<double> out;
    for (; !q.eof(); q.next())
        out << q.field(0).asFloat();
    return out;
}

} // namespace kavro::test
