// The datasets of the invoice editor: the editable children of the invoice, each in cached updates
// with its update object, and the read-only queries. A child whose tab is not built yet reads its
// table by the invoice key; its tab gives it its own SQL and events.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "inbound/vinculos/BoletimOcorrencia.h"

#include "platform/db/Field.h"

namespace kavro::inbound {

namespace {

// Builds the SELECT that serves a child until its tab supplies its own. The parameter is called
// SEQUENCIAL_NOTA_ENTRADA whatever column it is compared with, so reabreDatasetFilho can bind one
// name for every child. With keys A and B the last line becomes ORDER BY T.A, T.B. An empty key
// list would leave a dangling T. and the statement would not parse.
QStringList selectFilhoNota(const QString& tabela, const QString& colunaNota, const QStringList& chaves)
{
    // T.* matters beyond reading: preencheAtualizacaoFilhoNota writes back every column the
    // dataset answers with, so a joined or computed column added here would end up in the INSERT
    // and UPDATE of the table.
    return {QStringLiteral("SELECT /*PRG #1754*/ T.*"), QStringLiteral("  FROM %1 T").arg(tabela),
            QStringLiteral(" WHERE T.%1 = :SEQUENCIAL_NOTA_ENTRADA").arg(colunaNota),
            QStringLiteral(" ORDER BY T.%1").arg(chaves.join(QStringLiteral(", T.")))};
}

// Builds the WHERE shared by the modify and the delete. The OLD_ parameters stand for the values
// as read, so a row whose key was edited is still found under its former key. A key read as null
// matches nothing, since a comparison with NULL is not true in SQL. An empty list gives a bare
// WHERE, which the database rejects, rather than a statement that touches the whole table.
QString condicaoChavesNota(const QStringList& chaves)
{
    QStringList partes;
    // One arg call fills both %1 places, so ANO_ORDEM_COMPRA becomes ANO_ORDEM_COMPRA =
    // :OLD_ANO_ORDEM_COMPRA.
    for (const QString& c : chaves)
        partes << QStringLiteral("%1 = :OLD_%1").arg(c);
    return QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
}

// The statements of a child's update object from the columns it read: the insert stores every
// column, the modify every column of the row found by the key as read, the delete removes that row.
// The table and key names are the editor's own; the columns are the table's, as the database
// answered them for the editor's own SELECT.
void preencheAtualizacaoFilhoNota(const DatasetFilhoNota& filho)
{
    // Clearing comes before the gravaRegistros test, so a child that writes nothing leaves here
    // with all three statements empty, whatever they held before.
    db::UpdateSQL& upd = *filho.atualizacao;
    upd.insertSQL().clear();
    upd.modifySQL().clear();
    upd.deleteSQL().clear();
    if (!filho.gravaRegistros)
        return;
    // The column list comes from the open dataset, which is why reabreDatasetFilho calls this only
    // after open.
    const QStringList colunas = filho.dataset->fieldNames();
    QStringList valores, atribuicoes;
    for (const QString& c : colunas) {
        // Columns A and B give the values ":A, :B" here and the assignments "A = :A, B = :B" in
        // the next list, both in the order of the column list used by the INSERT.
        valores << QLatin1Char(':') + c;
        atribuicoes << QStringLiteral("%1 = :%1").arg(c);
    }
    upd.insertSQL() << QStringLiteral("INSERT INTO %1 (%2)").arg(filho.tabela, colunas.join(QStringLiteral(", ")))
                    << QStringLiteral(" VALUES (%1)").arg(valores.join(QStringLiteral(", ")));
    // The key columns are in the SET list too: the new value travels in :COLUMN and the one that
    // finds the row in :OLD_COLUMN, so the two prefixes must stay distinct.
    upd.modifySQL() << QStringLiteral("UPDATE %1 SET %2").arg(filho.tabela, atribuicoes.join(QStringLiteral(", ")))
                    << condicaoChavesNota(filho.chaves);
    if (filho.excluiRegistros)
        upd.deleteSQL() << QStringLiteral("DELETE FROM %1").arg(filho.tabela) << condicaoChavesNota(filho.chaves);
}

// Tells whether nobody has given the update object any SQL yet. A single filled statement is
// enough to count as a tab's own set-up, and the generated ones are then not added beside it.
bool semStatementsNota(db::UpdateSQL& upd)
{
    return upd.insertSQL().isEmpty() && upd.modifySQL().isEmpty() && upd.deleteSQL().isEmpty();
}

} // namespace

// Describes each editable child in one table that montaDatasets walks. The list is built anew on
// each call, but its pointers lead to the form's own members, so changes made through an entry
// last and the entries are valid only while the form lives. In the braces the two optional
// trailing values are excluiRegistros and gravaRegistros, in that order.
std::vector<DatasetFilhoNota> TF_Nota_Entrada_Detalhe_Novo::datasetsFilhos()
{
    // The invoice key is part of a row's key only for Q_Ordem_Compra_Entregue, which needs
    // invoice, year and number together; the other children have a single key column of their own.
    const QString chaveNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
    return {
        {QStringLiteral("Q_NotaEntradaAnexos"), &Q_NotaEntradaAnexos, &UPD_NotaEntradaAnexos,
         QStringLiteral("KAVRO_MAT.NOTA_ENTRADA_ANEXOS"), {QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")}},
        {QStringLiteral("Q_Ordem_Compra_Entregue"), &Q_Ordem_Compra_Entregue, &Upd_Ordem_Compra_Entregue,
         QStringLiteral("KAVRO_MAT.ORDEM_COMPRA_ENTREGUE"),
         {chaveNota, QStringLiteral("ANO_ORDEM_COMPRA"), QStringLiteral("NUMERO_ORDEM_COMPRA")}},
        {QStringLiteral("Q_Titulo_Pagar"), &Q_Titulo_Pagar, &Upd_Titulo_Pagar, QStringLiteral("KAVRO_FIN.TITULO_PAGAR"),
         {QStringLiteral("SEQUENCIAL_TITULO_PAGAR")}},
        {QStringLiteral("Q_Item_Entrada"), &Q_Item_Entrada, &Upd_Item_Entrada, QStringLiteral("KAVRO_MAT.ITEM_ENTRADA"),
         {QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")}},
        {QStringLiteral("Q_Frete_Nota"), &Q_Frete_Nota, &Upd_Frete_Nota, QStringLiteral("KAVRO_MAT.FRETE_NOTA_ENTRADA"),
         {QStringLiteral("ID_FRETE_NOTA_ENTRADA")}},
        {QStringLiteral("Q_Grid_Tributacao"), &Q_Grid_Tributacao, &UpdateSQL1, QStringLiteral("KAVRO_MAT.TRIBUTACAO_ENTRADA"),
         {QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA")}},
        {QStringLiteral("Q_Outra_Tributacao"), &Q_Outra_Tributacao, &Upd_Outra_Tributacao,
         QStringLiteral("KAVRO_MAT.TRIBUTACAO_ENTRADA"), {QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA")}},
        {QStringLiteral("Q_DistribuicaoCusto"), &Q_DistribuicaoCusto, &Upd_DistribuicaoCusto,
         QStringLiteral("KAVRO_MAT.NOTA_ENTRADA_CUSTO"), {QStringLiteral("ID_NOTA_ENTRADA_CUSTO")}},
        {QStringLiteral("q_DocumentosRelacionados"), &q_DocumentosRelacionados, &UPD_DocumentosRelacionados,
         QStringLiteral("KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS"), {QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")}, false},
        {QStringLiteral("Q_NotaEntradaInvoice"), &Q_NotaEntradaInvoice, &Upd_NotaEntradaInvoice,
         QStringLiteral("KAVRO_MAT.NOTA_ENTRADA_INVOICE"), {QStringLiteral("ID_NOTA_ENTRADA_INVOICE")}},
        {QStringLiteral("qryOrdCompAnimais"), &qryOrdCompAnimais, &updOrdCompAnimais,
         QStringLiteral("KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO"), {QStringLiteral("ID_NOTA_ENTRADA_ORD_COMP_GADO")}},
        {QStringLiteral("Q_HistoricoEquip"), &Q_HistoricoEquip, &Upd_HistoricoEquip,
         QStringLiteral("KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO"), {QStringLiteral("ID_HISTORICO_NOTA_EQUIPAMENTO")}},
        {QStringLiteral("Q_Titulo_Compensacao"), &Q_Titulo_Compensacao, &Up_Titulo_Compensacao,
         QStringLiteral("KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO"), {QStringLiteral("ID_NOTA_ENTRADA_COMPENSACAO")}, false, false},
    };
}

// Loads a child's rows for one invoice and, at the first opening, completes its update object. The
// child's SQL must still have the parameter SEQUENCIAL_NOTA_ENTRADA, also after a tab has replaced
// it.
void TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(const DatasetFilhoNota& filho, double sequencialNotaEntrada)
{
    db::Query& q = *filho.dataset;
    q.close();
    // The key travels as a double, which holds whole numbers exactly up to 2^53, about 9
    // quadrillion.
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    q.open();
    // Generated statements stay for later reopenings, as they are no longer empty. If a child's
    // SELECT gains or loses columns afterwards, its update object has to be cleared for them to be
    // built again. A child with gravaRegistros false passes this test each time and simply stays
    // empty.
    if (semStatementsNota(*filho.atualizacao))
        preencheAtualizacaoFilhoNota(filho);
}

// Gives every child the common set-up first and only then calls the areas. The loop assigns the
// SQL outright, so running it after them would overwrite what a tab had set.
void TF_Nota_Entrada_Detalhe_Novo::montaDatasets()
{
    for (const DatasetFilhoNota& filho : datasetsFilhos()) {
        // the freight rows of a freight invoice name it as their freight note
        const QString colunaNota = filho.dataset == &Q_Frete_Nota ? QStringLiteral("SEQUENCIAL_NOTA_FRETE")
                                                                  : QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
        filho.dataset->setObjectName(filho.nome);
        // For Q_Frete_Nota this yields WHERE T.SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_ENTRADA:
        // another column, the same parameter.
        filho.dataset->sql() = selectFilhoNota(filho.tabela, colunaNota, filho.chaves);
        filho.dataset->setCachedUpdates(true);
        // The update object is only attached here; its statements wait for the first
        // reabreDatasetFilho, when the columns are known.
        filho.dataset->setUpdateObject(filho.atualizacao);
        filho.dataset->keyFields = filho.chaves;
    }
    montaDatasetsImpostos();
    montaConsultas();
    montaDatasetsFinanceiro();

    montaAbaItens();
}

// Only assigns SQL and settings and opens nothing; whoever opens a query binds its parameters
// first.
void TF_Nota_Entrada_Detalhe_Novo::montaConsultas()
{
    // the company's sales parameters; the finance ones join them with their own table
    Q_Parametros.setObjectName(QStringLiteral("Q_Parametros"));
    // The NVL default of 3.10 covers a company whose row has no version. A company without a row
    // gets no record at all, hence no default either.
    Q_Parametros.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ V.CODIGO_EMPRESA, V.SERIE_MATERIA_PRIMA, V.ESPECIE_MATERIA_PRIMA,"),
        QStringLiteral("       V.CONTROLA_NUMERACAO_NOTA, V.ESPECIE_DEVOLUCAO_SAIDA, V.SERIE_DEVOLUCAO_SAIDA,"),
        QStringLiteral("       V.SERIE_NFE_ENT_PRODUTOR_RURAL, V.ESPECIE_NFE_ENT_PRODUTOR_RURAL,"),
        QStringLiteral("       NVL(V.VERSAO_XML_NFE, '3.10') VERSAO_XML_NFE"),
        QStringLiteral("  FROM KAVRO_VEN.PARAMETROS V"),
        QStringLiteral(" WHERE V.CODIGO_EMPRESA = :CODIGO_EMPRESA")};

    // the freight letter the invoice pays and its CT-e; the letter's number is the CT-e's series and
    // number, padded to 13 digits
    Q_CartaFrete.setObjectName(QStringLiteral("Q_CartaFrete"));
    // The plain JOIN drops a letter that has no CT-e, while the LEFT JOIN keeps one whose company
    // is not found, with a null company name.
    Q_CartaFrete.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ CF.SEQUENCIAL_CARTA_FRETE, CF.VALOR_SUBCONTRATACAO VALOR_CARTA_FRETE,"),
        QStringLiteral("       C.ID_CTE, C.CHAVE_ACESSO CHAVE_ACESSO_CTE, C.NUMERO_DOCUMENTO NUMERO_CTE, C.SERIE SERIE_CTE,"),
        QStringLiteral("       C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_CTE, C.CODIGO_EMPRESA, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA"),
        QStringLiteral("  FROM KAVRO_FIS.CTE_CARTA_FRETE CF"),
        QStringLiteral("  JOIN KAVRO_FIS.CTE C ON C.ID_CTE = CF.ID_CTE"),
        QStringLiteral("  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE CF.SEQUENCIAL_CARTA_FRETE = :SEQUENCIAL_CARTA_FRETE")};
    Q_CartaFrete.addCalculatedField(QStringLiteral("NUMERO_CARTA_FRETE"), db::FieldType::String, 13);
    Q_CartaFrete.onCalcFields = [](db::Query& q) {
        const db::Field& numero = q.fieldByName(QStringLiteral("NUMERO_CTE"));
        // Series 1 and number 4567 give "14567", padded to 0000000014567. A null number adds
        // nothing, where converting it would risk adding a digit.
        const QString texto = q.fieldByName(QStringLiteral("SERIE_CTE")).asString() +
                              (numero.isNull() ? QString() : QString::number(numero.asLargeInt()));
        q.fieldByName(QStringLiteral("NUMERO_CARTA_FRETE")).setValue(texto.rightJustified(13, QLatin1Char('0')));
    };

    Q_VerificaNotasReferenciadas.setObjectName(QStringLiteral("Q_VerificaNotasReferenciadas"));
    // Selecting the function from DUAL returns one row, with the answer in VERIFICA. The parameter
    // here is SEQUENCIAL_NOTA, unlike the SEQUENCIAL_NOTA_ENTRADA of the children.
    Q_VerificaNotasReferenciadas.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ KAVRO_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA(:SEQUENCIAL_NOTA) VERIFICA"),
        QStringLiteral("  FROM DUAL")};

    // the lists and look-ups the show reopens; their tabs give them their own SQL
    qryTipoLigacao.sql() = QStringList{QStringLiteral("SELECT /*PRG #1754*/ T.CODIGO_TIPO_LIGACAO CODIGO, T.DESCRICAO"),
                                       QStringLiteral("  FROM KAVRO_FIS.V_TIPO_LIGACAO T ORDER BY T.CODIGO_TIPO_LIGACAO")};
    qryGrupoTensao.sql() = QStringList{QStringLiteral("SELECT /*PRG #1754*/ T.CODIGO_GRUPO_TENSAO CODIGO, T.DESCRICAO"),
                                       QStringLiteral("  FROM KAVRO_FIS.V_GRUPO_TENSAO T ORDER BY T.CODIGO_GRUPO_TENSAO")};
    // A fixed list without a table behind it. The column names CODIGO and DESCRICAO come from the
    // first SELECT of the union, so it must keep its aliases.
    Q_TipoDocRelacionados.sql() = QStringList{
        QStringLiteral("SELECT 'NE' CODIGO, 'Nota Entrada' DESCRICAO FROM DUAL"),
        QStringLiteral("UNION ALL SELECT 'NS', 'Nota Saída' FROM DUAL"),
        QStringLiteral("UNION ALL SELECT 'RG', 'Recebimento de Gado' FROM DUAL"),
        QStringLiteral("UNION ALL SELECT 'NP', 'Nota Fiscal Produtor' FROM DUAL"),
        QStringLiteral("UNION ALL SELECT 'CT', 'CT-e' FROM DUAL")};
    // SUM over no rows is null, so NVL turns an invoice without costs into 0. It adds up what the
    // table holds, so edits still cached in Q_DistribuicaoCusto do not count until they are
    // applied.
    Q_Total_Custo.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO"),
        QStringLiteral("  FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO C"),
        QStringLiteral(" WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")};
    Q_BO.sql() = sqlListaBoletins();
    Q_OrdemAbastecimento.sql() = QStringList{QStringLiteral("SELECT /*PRG #1754*/ A.*"),
                                             QStringLiteral("  FROM KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO A"),
                                             QStringLiteral(" WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")};
    Q_EspecieSerie.sql() = QStringList{QStringLiteral("SELECT /*PRG #1754*/ M.ESPECIE_PADRAO, M.SERIE_PADRAO, M.FORMATO_SERIE"),
                                       QStringLiteral("  FROM KAVRO_FIS.MODELO_DOCUMENTO_EFD M"),
                                       QStringLiteral(" WHERE M.CODIGO = :CODIGO")};
    // The list holds pointers so that the flag reaches the members themselves and not copies.
    for (db::Query* q : {&qryTipoLigacao, &qryGrupoTensao, &Q_TipoDocRelacionados, &Q_Total_Custo, &Q_BO, &Q_OrdemAbastecimento,
                         &Q_EspecieSerie})
        q->readOnly = true;
}

} // namespace kavro::inbound
