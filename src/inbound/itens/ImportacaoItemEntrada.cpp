/*
 * Fills and checks the import fields of an inbound item and of its additions, and supplies the
 * option lists and SQL that go with them. Each rule reads the row through campos, looks a code up
 * with leLinha or leFornecedorAtivo where a name is needed, and writes the result back into the
 * same row. A look-up that finds nothing clears the fields that depend on it; for an addition,
 * recusaAdicao then turns the cleared CODIGO_FABRICANTE into a warning. Nothing is kept between
 * calls but the two constant option lists.
 */
#include "inbound/itens/ImportacaoItemEntrada.h"

#include "inbound/nota/CamposLinha.h"
#include "platform/db/Sequences.h"

namespace kavro::inbound {

const std::vector<OpcaoImportacao>& viasTransporteIntermediador()
{
    // Built once, on the first call; later calls share it, so the returned reference stays good
    // for callers that keep it.
    static const std::vector<OpcaoImportacao> vias = {
        {"Marítima", 1},       {"Fluvial", 2},    {"Lacustre", 3},      {"Aérea", 4},
        {"Postar", 5},         {"Ferroviária", 6}, {"Rodoviária", 7},   {"Conduto / Rede Transmissão", 8},
        {"Meios Próprios", 9}, {"Entrada / Saída Ficta", 10}, {"Courier", 11}, {"Em mãos", 12},
        {"Por reboque", 13}};
    return vias;
}

const std::vector<OpcaoImportacao>& tiposIntermediador()
{
    static const std::vector<OpcaoImportacao> tipos = {
        {"Importação por conta própria", 1}, {"Importação por conta e ordem", 2}, {"Importação por encomenda", 3}};
    return tipos;
}

bool mostraIntermediador(const QVariant& tipoIntermediador)
{
    const int tipo = int(db::convert::toFloat(tipoIntermediador));
    return tipo == 2 || tipo == 3;
}

bool aplicaTipoIntermediador(db::Query& item)
{
    if (mostraIntermediador(campos::valor(item, "IMPORT_TIPO_INTERMEDIADOR")))
        return true;
    // Both fields go together: an entity left from kind 2 or 3 would otherwise stay in the row
    // while its fields are hidden.
    campos::grava(item, "NOME_INTERMEDIADOR", QVariant());
    campos::grava(item, "IMPORT_ID_ENTIDADE_INTER", QVariant());
    return false;
}

bool aplicaViaTransporte(db::Query& item)
{
    if (int(campos::numero(item, "TPVIA_TRANSPORTE_INTERMEDIARIO")) == kViaTransporteMaritima)
        return true;
    // The amount is overwritten, so going from way 1 to 7 and back to 1 leaves 0 and not the
    // earlier amount.
    campos::grava(item, "IMPORT_VALOR_ADICIONAL_RENOV", 0.0);
    return false;
}

namespace ImportacaoItemSql {
QString pesquisaUf()
{
    // aplicaUfDesembaraco excludes 'EX' as well; the two conditions have to change together, or
    // the search would offer a state the look-up does not find.
    return QStringLiteral("SELECT UF \"UF\", NOME \"Descrição\" FROM KAVRO_MAT.ESTADO WHERE UF <> 'EX' ORDER BY UF");
}
QString pesquisaFornecedorAtivo()
{
    // The SITUACAO = 'A' condition matches leFornecedorAtivo, so a code chosen here is also
    // accepted there.
    return QStringLiteral("SELECT /*PRG #1754*/ CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CGC\","
                          " NOME_FANTASIA \"Fantasia\" FROM KAVRO_MAT.FORNECEDOR WHERE SITUACAO = 'A' ORDER BY RAZAO_SOCIAL");
}
QString pesquisaEntidade()
{
    return QStringLiteral("SELECT E.ID_ENTIDADE, E.NOME FROM KAVRO_VEN.ENTIDADE E ORDER BY E.NOME");
}
QString pesquisaRubro()
{
    return QStringLiteral("SELECT /*PRG #1757*/ DESCRICAO \"Descrição\", CODIGO_SITUACAO_TRIBUTARIA \"Código\""
                          " FROM KAVRO_FIS.SITUACAO_TRIBUTARIA ORDER BY DESCRICAO");
}
QStringList adicoes()
{
    // CODIGO_FABRICANTE holds an entity id, not a supplier code, so the supplier is found back
    // through ID_ENTIDADE. An entity with the codes 40 and 75 shows 40, whichever was typed. The
    // LEFT JOIN keeps an addition whose manufacturer has no supplier row.
    return {QStringLiteral("SELECT /*PRG #1757*/ A.*, F.RAZAO_SOCIAL RAZAO_SOCIAL_FABRICANTE, F.CODIGO_FORNECEDOR"),
            QStringLiteral("  FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO A"),
            // one supplier of the manufacturer's entity, so that an entity of several codes shows its
            // addition once
            QStringLiteral("  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = (SELECT MIN(F2.CODIGO_FORNECEDOR)"
                           " FROM KAVRO_MAT.FORNECEDOR F2 WHERE F2.ID_ENTIDADE = A.CODIGO_FABRICANTE)"),
            QStringLiteral(" WHERE A.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"),
            QStringLiteral(" ORDER BY A.ID_ITEM_ENTRADA_ADICAO")};
}
void montaUpdAdicao(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO)",
        "VALUES (:ID_ITEM_ENTRADA_ADICAO, :SEQUENCIAL_ITEM_ENTRADA, :NUMERO_ADICAO, :CODIGO_FABRICANTE, :DESCONTO)"};
    // The row is found by its old key while the new one goes into SET. RAZAO_SOCIAL_FABRICANTE and
    // CODIGO_FORNECEDOR come from the join in adicoes(), so none of the three statements writes
    // them.
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.ITEM_ENTRADA_ADICAO SET ID_ITEM_ENTRADA_ADICAO = :ID_ITEM_ENTRADA_ADICAO,",
        "       SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO = :NUMERO_ADICAO,",
        "       CODIGO_FABRICANTE = :CODIGO_FABRICANTE, DESCONTO = :DESCONTO",
        " WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"};
}
} // namespace ImportacaoItemSql

namespace {
// The first row of `sql` with :CHAVE bound, or nullopt.
template <class Preenche>
bool leLinha(const db::Database& db, const QString& sql, const QVariant& chave, Preenche preenche)
{
    db::Query q(db);
    q.sql() << sql;
    q.paramByName(QStringLiteral("CHAVE")).setValue(chave);
    q.open();
    if (q.isEmpty())
        return false;
    // q ends with this function, so preenche has to copy out what it needs while the row is open.
    // Further rows are ignored.
    preenche(q);
    return true;
}

// An active supplier by its code typed as text (a code that is no number matches none).
template <class Preenche>
bool leFornecedorAtivo(const db::Database& db, const QString& codigo, Preenche preenche)
{
    bool ok = false;
    // An empty or non-numeric code ends here without a query; " 152 " is trimmed and bound as the
    // number 152.
    const double numero = codigo.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    return leLinha(db,
                   QStringLiteral("SELECT /*PRG #1754*/ CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR"
                                  " WHERE SITUACAO = 'A' AND CODIGO_FORNECEDOR = :CHAVE"),
                   numero, preenche);
}
} // namespace

void aplicaUfDesembaraco(const db::Database& db, db::Query& item)
{
    if (campos::nulo(item, "UF_DESEMBARACO")) {
        campos::grava(item, "UF_DESEMBARACO_DESCRICAO", QString());
        return;
    }
    // Stays Null unless the callback runs, so an unknown state or 'EX' replaces the earlier
    // description with Null.
    QVariant nome;
    leLinha(db, QStringLiteral("SELECT NOME FROM KAVRO_MAT.ESTADO WHERE UF = :CHAVE AND (UF <> 'EX')"),
            campos::texto(item, "UF_DESEMBARACO"), [&nome](db::Query& q) { nome = q.fieldByName(QStringLiteral("NOME")).value(); });
    campos::grava(item, "UF_DESEMBARACO_DESCRICAO", nome);
}

void aplicaExportador(const db::Database& db, db::Query& item)
{
    if (!leFornecedorAtivo(db, campos::texto(item, "CODIGO_FORNECEDOR_EXPORTADOR"), [&item](db::Query& q) {
            campos::grava(item, "RAZAO_FORNECEDOR_EXPORTADOR", q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
            campos::grava(item, "ID_ENTIDADE_EXPORTADOR", q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
        })) {
        // Without this, the name and entity of the previous exporter would stand beside a code
        // that matched nothing.
        campos::grava(item, "RAZAO_FORNECEDOR_EXPORTADOR", QVariant());
        campos::grava(item, "ID_ENTIDADE_EXPORTADOR", QVariant());
    }
}

void aplicaIntermediador(const db::Database& db, db::Query& item)
{
    bool ok = false;
    const double id = campos::texto(item, "IMPORT_ID_ENTIDADE_INTER").trimmed().toDouble(&ok);
    // Text that is no number skips the query, and both failures share the clearing below. Entities
    // are not filtered by SITUACAO, unlike suppliers.
    if (!ok || !leLinha(db, QStringLiteral("SELECT ID_ENTIDADE, NOME FROM KAVRO_VEN.ENTIDADE WHERE ID_ENTIDADE = :CHAVE"), id,
                        [&item](db::Query& q) {
                            campos::grava(item, "NOME_INTERMEDIADOR", q.fieldByName(QStringLiteral("NOME")).value());
                            campos::grava(item, "IMPORT_ID_ENTIDADE_INTER", q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
                        })) {
        campos::grava(item, "NOME_INTERMEDIADOR", QVariant());
        campos::grava(item, "IMPORT_ID_ENTIDADE_INTER", QVariant());
    }
}

void aplicaFabricante(const db::Database& db, db::Query& adicao)
{
    if (!leFornecedorAtivo(db, campos::texto(adicao, "CODIGO_FORNECEDOR"), [&adicao](db::Query& q) {
            campos::grava(adicao, "RAZAO_SOCIAL_FABRICANTE", q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
            campos::grava(adicao, "CODIGO_FABRICANTE", q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
        })) {
        campos::grava(adicao, "RAZAO_SOCIAL_FABRICANTE", QVariant());
        campos::grava(adicao, "CODIGO_FABRICANTE", QVariant());
    }
}

std::optional<QString> recusaAdicao(const db::Query& adicao)
{
    if (campos::texto(adicao, "NUMERO_ADICAO").trimmed().isEmpty())
        return QStringLiteral("O campo número adição deve ser informado!");
    // Relies on aplicaFabricante having run on the typed code: it clears this field for an unknown
    // or inactive supplier, and that is what is caught here.
    if (campos::texto(adicao, "CODIGO_FABRICANTE").trimmed().isEmpty())
        return QStringLiteral("Código do Fabricante inválido ou não informado!");
    return std::nullopt;
}

void novaAdicao(db::Query& adicao, const QVariant& sequencialItem)
{
    // The key is drawn when the addition is created, not when it is saved, so a discarded addition
    // leaves a gap in the numbering.
    campos::grava(adicao, "ID_ITEM_ENTRADA_ADICAO", db::nextSequenceValue(adicao.database(), QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA_ADICAO")));
    campos::grava(adicao, "SEQUENCIAL_ITEM_ENTRADA", sequencialItem);
}

ObsLivrosRubro obsLivrosTrocaRubro(const QString& situacaoAntiga, const QString& tipoAntigo, const QString& tipoNovo)
{
    // Decided before the types are compared: a first rubro answers Clique even when its type is
    // "1".
    if (situacaoAntiga.isEmpty())
        return ObsLivrosRubro::Clique;
    const QString um = QStringLiteral("1");
    // Only entering or leaving type "1" matters: "0" to "1" gives Marca, "1" to "0" gives Clique,
    // "0" to "2" gives Nada. An empty type, as tipoTributacaoSituacao returns for an unknown
    // situation, counts as not "1".
    if (tipoAntigo != um && tipoNovo == um)
        return ObsLivrosRubro::Marca;
    if (tipoAntigo == um && tipoNovo != um)
        return ObsLivrosRubro::Clique;
    return ObsLivrosRubro::Nada;
}

QString tipoTributacaoSituacao(const db::Database& db, const QString& situacao)
{
    QString tipo;
    leLinha(db, QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CHAVE"),
            situacao, [&tipo](db::Query& q) { tipo = q.fieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).asString(); });
    return tipo;
}

} // namespace kavro::inbound
