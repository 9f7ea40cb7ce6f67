/*
 * Applies the asset rules to the item's current row and builds the SQL of the tab's searches. The
 * row is the shared state: one step reads what another left there, so the depreciation base
 * subtracts whatever CIAP base the row holds, and the model look-up filters by the brand ID that
 * the brand look-up wrote. Only the two look-ups run a query; the search functions just return
 * text.
 */
#include "inbound/itens/AbaPatrimonioItem.h"

#include "inbound/nota/CamposLinha.h"
#include "platform/db/Field.h"


namespace kavro::inbound {

// A null or zero base counts as not set and is computed even when no pair changed; a unit value of
// 1000 with a CIAP base of 120 gives 880. A base already set survives until one of the pairs
// changes.
bool aplicaBaseDepreciacaoBem(db::Query& item, const ParesBaseDepreciacao& pares)
{
    const bool temBase = !campos::nulo(item, "VALOR_BASE_DEPRECIACAO_BEM") && campos::numero(item, "VALOR_BASE_DEPRECIACAO_BEM") != 0;
    if (temBase && !pares.algumMudou())
        return false;
    campos::grava(item, "VALOR_BASE_DEPRECIACAO_BEM", campos::numero(item, "VALOR_UNITARIO") - campos::numero(item, "VALOR_BASE_CIAP_BEM"));
    return true;
}

void aplicaSaidaBaseCiap(db::Query& item)
{
    const double base = campos::numero(item, "VALOR_BASE_CIAP_BEM");
    if (base != 0 && campos::numero(item, "NUMERO_PARCELA_CIAP_BEM") == 0)
        campos::grava(item, "NUMERO_PARCELA_CIAP_BEM", 48);
    if (base == 0)
        campos::grava(item, "NUMERO_PARCELA_CIAP_BEM", QVariant());
    // Reads the count from the row again, so a 48 filled in just above also copies the base: base
    // 4800 with count 0 ends as count 48 and original value 4800.
    if (campos::numero(item, "NUMERO_PARCELA_CIAP_BEM") == 48)
        campos::grava(item, "VALOR_ORIGINAL_CIAP_BEM", base);
}

bool aplicaSaidaNumeroParcelaCiap(db::Query& item)
{
    const double base = campos::numero(item, "VALOR_BASE_CIAP_BEM");
    if (campos::numero(item, "NUMERO_PARCELA_CIAP_BEM") == 48) {
        campos::grava(item, "VALOR_ORIGINAL_CIAP_BEM", base);
        return false;
    }
    // An original value equal to the base is taken as left over from a count of 48 and zeroed; a
    // different one is kept. Going from 48 to 36 with base and original value at 4800 leaves 0.
    if (campos::numero(item, "VALOR_ORIGINAL_CIAP_BEM") == base)
        campos::grava(item, "VALOR_ORIGINAL_CIAP_BEM", 0);
    return true;
}

double valorParcelaDaContagem(double base, double numeroParcelas) { return numeroParcelas != 0 ? base / numeroParcelas : 0.0; }

QString recusaSomaLocalizacao(double soma, double quantidadeCompra)
{
    // A sum equal to the quantity passes: 10 of 10 is accepted, 10.5 of 10 refused.
    if (soma > 0 && soma > quantidadeCompra)
        return QStringLiteral("A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! ");
    return {};
}

void aplicaMarcaBem(const db::Database& base, db::Query& item)
{
    db::Query q(base);
    q.sql() << "SELECT /*PRG# 1757*/ ID_MARCA_BEM, DESCRICAO FROM KAVRO_FIS.MARCA_BEM WHERE CODIGO_MARCA_BEM = :CODIGO_MARCA_BEM";
    q.paramByName(QStringLiteral("CODIGO_MARCA_BEM")).setValue(campos::valor(item, "CODIGO_MARCA_BEM"));
    q.open();
    campos::grava(item, "ID_MARCA_BEM", campos::valor(q, "ID_MARCA_BEM"));
    campos::grava(item, "DESC_MARCA_BEM", campos::valor(q, "DESCRICAO"));
}

// ID_MARCA_BEM must already belong to the current brand, so aplicaMarcaBem has to run first when
// the brand changes.
void aplicaModeloBem(const db::Database& base, db::Query& item)
{
    db::Query q(base);
    q.sql() << "SELECT /*PRG# 1757*/ ID_MODELO_BEM, DESCRICAO FROM KAVRO_FIS.MODELO_BEM"
            << " WHERE CODIGO_MODELO_BEM = :CODIGO_MODELO_BEM AND ID_MARCA_BEM = :ID_MARCA_BEM";
    q.paramByName(QStringLiteral("CODIGO_MODELO_BEM")).setValue(campos::valor(item, "CODIGO_MODELO_BEM"));
    q.paramByName(QStringLiteral("ID_MARCA_BEM")).setValue(campos::valor(item, "ID_MARCA_BEM"));
    q.open();
    campos::grava(item, "ID_MODELO_BEM", campos::valor(q, "ID_MODELO_BEM"));
    campos::grava(item, "DESC_MODELO_BEM", campos::valor(q, "DESCRICAO"));
}

QString sqlPesquisaBemAtivo()
{
    return QStringLiteral("SELECT /*PRG# 1757*/ B.DESCRICAO \"Descrição\", B.CODIGO_BEM \"Código\" FROM KAVRO_FIS.BEM B WHERE B.DATA_BAIXA IS NULL");
}

QString sqlPesquisaCategoriaBem()
{
    return QStringLiteral("SELECT /*PRG# 1757*/ C.ID_CATEGORIA \"Categoria\", C.DESCRICAO \"Descrição\" FROM KAVRO_FIS.CATEGORIA C");
}

QString sqlPesquisaMarcaBem()
{
    return QStringLiteral("SELECT /*PRG# 1757*/ C.CODIGO_MARCA_BEM \"Código\", C.DESCRICAO \"Marca\" FROM KAVRO_FIS.MARCA_BEM C ");
}

QString sqlPesquisaModeloBem()
{
    return QStringLiteral("SELECT /*PRG# 1757*/ M.CODIGO_MODELO_BEM \"Código\", M.DESCRICAO \"Modelo\" FROM KAVRO_FIS.MODELO_BEM M"
                          " WHERE M.ID_MARCA_BEM = :ID_MARCA_BEM");
}

QString sqlPesquisaObjetoCustoBem()
{
    return QStringLiteral("SELECT /*PRG# 1757*/ O.DESCRICAO \"Objeto Custo\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KAVRO_GER.OBJETO_CUSTO O"
                          " WHERE O.ATIVO = 1");
}

QString sqlPesquisaResponsavelBem()
{
    return QStringLiteral("SELECT /*PRG# 1757*/ F.CODIGO_FUNCIONARIO \"Código\", F.NOME \"Nome\" FROM KAVRO_RH.FUNCIONARIO F ");
}

QString sqlPesquisaLocalBem(bool porObjetoGeral)
{
    // Each branch names a different parameter and closes the parenthesis opened here; the caller
    // must bind according to the same flag.
    QString sql = QStringLiteral("SELECT /*PRG# 1757*/ L.DESCRICAO \"Local\", L.ID_LOCAL \"Código\" FROM KAVRO_FIS.LOCAL L WHERE (L.CODIGO_OBJETO_CUSTO IS NULL OR ");
    sql += porObjetoGeral ? QStringLiteral("L.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO)")
                          : QStringLiteral("L.CODIGO_OBJETO_CUSTO IN (SELECT LB.CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.LOCALIZACAO_BEM LB"
                                           " WHERE LB.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA))");
    return sql;
}

} // namespace kavro::inbound
