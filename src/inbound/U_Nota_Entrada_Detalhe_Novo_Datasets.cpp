// The datasets of the invoice editor: the editable children of the invoice, each in cached updates
// with its update object, and the read-only queries. A child whose tab is not built yet reads its
// table by the invoice key; its tab gives it its own SQL and events.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/db/Field.h"

namespace kavro::inbound {

namespace {

QStringList selectFilhoNota(const QString& tabela, const QString& colunaNota, const QStringList& chaves)
{
    return {QStringLiteral("SELECT /*PRG #1754*/ T.*"), QStringLiteral("  FROM %1 T").arg(tabela),
            QStringLiteral(" WHERE T.%1 = :SEQUENCIAL_NOTA_ENTRADA").arg(colunaNota),
            QStringLiteral(" ORDER BY T.%1").arg(chaves.join(QStringLiteral(", T.")))};
}

QString condicaoChavesNota(const QStringList& chaves)
{
    QStringList partes;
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
    db::UpdateSQL& upd = *filho.atualizacao;
    upd.insertSQL().clear();
    upd.modifySQL().clear();
    upd.deleteSQL().clear();
    if (!filho.gravaRegistros)
        return;
    const QStringList colunas = filho.dataset->fieldNames();
    QStringList valores, atribuicoes;
    for (const QString& c : colunas) {
        valores << QLatin1Char(':') + c;
        atribuicoes << QStringLiteral("%1 = :%1").arg(c);
    }
    upd.insertSQL() << QStringLiteral("INSERT INTO %1 (%2)").arg(filho.tabela, colunas.join(QStringLiteral(", ")))
                    << QStringLiteral(" VALUES (%1)").arg(valores.join(QStringLiteral(", ")));
    upd.modifySQL() << QStringLiteral("UPDATE %1 SET %2").arg(filho.tabela, atribuicoes.join(QStringLiteral(", ")))
                    << condicaoChavesNota(filho.chaves);
    if (filho.excluiRegistros)
        upd.deleteSQL() << QStringLiteral("DELETE FROM %1").arg(filho.tabela) << condicaoChavesNota(filho.chaves);
}

bool semStatementsNota(db::UpdateSQL& upd)
{
    return upd.insertSQL().isEmpty() && upd.modifySQL().isEmpty() && upd.deleteSQL().isEmpty();
}

} // namespace

std::vector<DatasetFilhoNota> TF_Nota_Entrada_Detalhe_Novo::datasetsFilhos()
{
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

void TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(const DatasetFilhoNota& filho, double sequencialNotaEntrada)
{
    db::Query& q = *filho.dataset;
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    q.open();
    if (semStatementsNota(*filho.atualizacao))
        preencheAtualizacaoFilhoNota(filho);
}

void TF_Nota_Entrada_Detalhe_Novo::montaDatasets()
{
    for (const DatasetFilhoNota& filho : datasetsFilhos()) {
        // the freight rows of a freight invoice name it as their freight note
        const QString colunaNota = filho.dataset == &Q_Frete_Nota ? QStringLiteral("SEQUENCIAL_NOTA_FRETE")
                                                                  : QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
        filho.dataset->setObjectName(filho.nome);
        filho.dataset->sql() = selectFilhoNota(filho.tabela, colunaNota, filho.chaves);
        filho.dataset->setCachedUpdates(true);
        filho.dataset->setUpdateObject(filho.atualizacao);
        filho.dataset->keyFields = filho.chaves;
    }
}

} // namespace kavro::inbound
