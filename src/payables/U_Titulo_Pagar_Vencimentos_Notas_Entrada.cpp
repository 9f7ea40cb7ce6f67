/*
 * Lists the payable titles that belong to one inbound invoice, with their open and paid amounts.
 * montaVencimentosNotaEntrada writes the SQL and adds two calculated fields;
 * abreVencimentosNotaEntrada binds the invoice key, opens the query and then fills those fields
 * with amounts asked of the database package title by title. The form runs the first in its
 * constructor and the second in FormShow, so the SQL, its parameter and the fields exist before
 * the open, and the caller can set the invoice key in between.
 */
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "framework/widgets/DBGrid.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <memory>

namespace kavro::payables {

namespace {

// Both branches: the origin as text, the title and its species.
QString colunasVencimento(const char* alias)
{
    // %1 receives the first table with its alias. Whatever follows must bring both T and E into
    // scope, since the columns use them. An origin letter that is not listed gives NULL, as the
    // CASE has no ELSE.
    return QStringLiteral(
               "SELECT /* PRG #7927 */ CASE T.ORIGEM WHEN 'M' THEN 'Notas de Entradas' WHEN 'T' THEN 'Contatos'"
               " WHEN 'A' THEN 'Adiantamentos' WHEN 'D' THEN 'Outras Despesas' WHEN 'P' THEN 'Previsões'"
               " WHEN 'C' THEN 'Acadêmico' WHEN 'O' THEN 'Conversão' WHEN 'L' THEN 'Folha de Pagamento' END ORIGEM,"
               " T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR"
               " FROM %1")
        .arg(QLatin1String(alias));
}

} // namespace

void montaVencimentosNotaEntrada(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_VencimentosNotaEntrada"));
    q.sql().clear();
    // A title with due-date rows is taken only through them; its direct link to the invoice then
    // counts for nothing. UNION, not UNION ALL, merges equal rows, so a title named by two
    // due-date rows of this invoice is listed once. Positions 6, 7 and 2 are DATA_EMISSAO,
    // DATA_VENCIMENTO and SEQUENCIAL_TITULO_PAGAR: moving a column in colunasVencimento changes
    // the order.
    q.sql() << colunasVencimento("KAVRO_FIN.TITULO_PAGAR T")
            << "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
            << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
            << "                    WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
            << " UNION"
            << colunasVencimento("KAVRO_MAT.VENCIMENTOS_NOTA V")
            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR"
            << "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
            << " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << " ORDER BY 6, 7, 2";
    // The check lets this run again on the same query without adding the fields twice.
    for (const char* c : {"VALOR_ABERTO", "VALOR_LIQUIDADO"})
        if (!q.findField(QLatin1String(c)))
            q.addCalculatedField(QLatin1String(c), db::FieldType::Float);
}

void abreVencimentosNotaEntrada(db::Query& q, double notaEntrada)
{
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(notaEntrada);
    // the open and paid values of the stand-ins, read per title once the rows are in (an invoice has few)
    struct Valores {
        double aberto = 0, pago = 0;
    };
    // Shared ownership, because the handler stays on the query after this function returns. Each
    // call starts with an empty map.
    auto valores = std::make_shared<QHash<qint64, Valores>>();
    // A title not yet in the map gets the default Valores, 0 and 0.
    q.onCalcFields = [valores](db::Query& v) {
        const Valores x = valores->value(qint64(v.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat()));
        v.fieldByName(QStringLiteral("VALOR_ABERTO")).setAsFloat(x.aberto);
        v.fieldByName(QStringLiteral("VALOR_LIQUIDADO")).setAsFloat(x.pago);
    };
    q.open();
    const db::Field& chave = q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
    for (int i = 0; i < q.recordCount(); ++i)
        q.readRow(i, [&] {
            const double t = chave.asFloat();
            namespace pkg = dbpackages::PKG_TITULO_PAGAR;
            valores->insert(qint64(t), {db::convert::toFloat(pkg::VALOR_ABERTO(q.database(), t)),
                                        db::convert::toFloat(pkg::VALOR_PAGO(q.database(), t))});
        });
    // Runs the handler again now that the map is filled; values calculated from the empty map
    // would otherwise stay at zero.
    if (!valores->isEmpty())
        q.recalculateFields();
    for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
        q.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
}

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* parent)
    : framework::TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"));
    setWindowTitle(QStringLiteral("Vencimentos da Nota de Entrada"));
    montaVencimentosNotaEntrada(Q_VencimentosNotaEntrada);
    auto* l = new QVBoxLayout(clientArea());
    DBGrid1 = new framework::TDBGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* modelo = new db::DatasetModel(&DS_VencimentosNotaEntrada, this);
    modelo->setColumns({{QStringLiteral("ORIGEM"), QStringLiteral("Origem"), 120},
                        {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("Chave"), 70},
                        {QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 60},
                        {QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Título"), 100},
                        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), 80},
                        {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80},
                        {QStringLiteral("VALOR"), QStringLiteral("Valor"), 90},
                        {QStringLiteral("VALOR_ABERTO"), QStringLiteral("Aberto"), 90},
                        {QStringLiteral("VALOR_LIQUIDADO"), QStringLiteral("Liquidado"), 90}});
    modelo->setReadOnly(true);
    DBGrid1->setModel(modelo);
    DBGrid1->setReadOnly(true);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    modelo->connectHeader(DBGrid1->horizontalHeader());
    l->addWidget(DBGrid1);
    resize(820, 320);
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow(QObject* Sender)
{
    // The key is read here, at each show, so pb_Sequencial_Nota_Entrada must be set before.
    TF_Single_Form5::FormShow(Sender);
    abreVencimentosNotaEntrada(Q_VencimentosNotaEntrada, pb_Sequencial_Nota_Entrada);
}

} // namespace kavro::payables
