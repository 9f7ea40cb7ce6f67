/*
 * Checks what is typed in the cost distribution line of an invoice item (account, asset, service
 * order) and computes the dialog's layout from what the invoice's category demands. modoContaItem
 * chooses the account mode, and the search SQL, the lookup and the error message all depend on it,
 * so a caller must pass the same mode to the three for the list and the check to agree. The
 * lookups run on the "Data_Base" connection and answer a default result when no row matches.
 * leDemandasCategoriaItem supplies the demands that layoutDetalheDistribuicao turns into
 * visibility, order and heights.
 */
#include "inbound/custos/DetalheDistribuicaoItem.h"

#include "inbound/custos/ContasCustoNota.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

db::Database baseDetalheDist() { return db::Database::named(QStringLiteral("Data_Base")); }

// The accounts of the material's family and group (its own, those listed for it, or any when the
// group allows all), in a group of type "D" or "I", active, narrowed by the reference state on the
// ledger account's accounting account.
QStringList contasAplicacaoDireta(double referenciada, bool pesquisa)
{
    // The search form returns two titled columns, the lookup form only the description. The three
    // group cases exclude each other: with the flag at 0 and account 50 on the group only 50
    // passes, and the listed accounts count only when the group has none of its own. The text must
    // end inside the WHERE, because leContaItem appends another AND.
    QStringList s;
    s << (pesquisa ? QStringLiteral("SELECT DISTINCT P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Conta Contábil\"")
                   : QStringLiteral("SELECT P.DESCRICAO"))
      << "  FROM KAVRO_GER.EMPENHO P"
      << "  JOIN KAVRO_GER.GRUPO_EMPENHO GE ON GE.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
      << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = :CODIGO_MATERIAL"
      << "  JOIN KAVRO_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
      << "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL"
      << " WHERE P.ATIVO = 1 AND GE.TIPO IN ('D', 'I')"
      << "   AND ((NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO = P.CODIGO_EMPENHO)"
      << "     OR (NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NULL"
      << "         AND EXISTS (SELECT 1 FROM KAVRO_MAT.GRUPO_OBJETO_EMPENHO GOE"
      << "                      WHERE GOE.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND GOE.CODIGO_GRUPO = G.CODIGO_GRUPO"
      << "                        AND GOE.CODIGO_EMPENHO = P.CODIGO_EMPENHO))"
      << "     OR G.PERMITE_TODAS_CONTAS_CONSUMO = 1)"
      << filtroReferenciaCusto(referenciada, pesquisa);
    return s;
}

// A name the SQL does not contain is skipped. leContaItem depends on this: it offers the company
// and the invoice, which only the appended reference filter could use.
void vinculaDetalheDist(db::Query& q, const char* nome, double valor)
{
    if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
        p->setAsFloat(valor);
}

// Accepts the company itself, its branches, its parent and the parent's other branches. If company
// 1 has branches 2 and 3, then 1, 2 and 3 each reach all three. The text brings its own WHERE and
// expects the rows under the alias X with a CODIGO_EMPRESA column.
const char* const kGrupoEmpresaDetalheDist =
    " WHERE X.CODIGO_EMPRESA = :empresa"
    "    OR X.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL FROM KAVRO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = :empresa)"
    "    OR X.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa)"
    "    OR X.CODIGO_EMPRESA IN (SELECT F2.CODIGO_EMPRESA_FILIAL FROM KAVRO_FIS.FILIAL F1"
    "                             JOIN KAVRO_FIS.FILIAL F2 ON F2.CODIGO_EMPRESA = F1.CODIGO_EMPRESA"
    "                            WHERE F1.CODIGO_EMPRESA_FILIAL = :empresa)";

} // namespace

ModoContaItem modoContaItem(bool aplicacaoDireta, int planoContasUnificado)
{
    // Direct application wins over the chart-of-accounts setting, which is looked at only for the
    // other items.
    if (aplicacaoDireta)
        return ModoContaItem::AplicacaoDireta;
    return planoContasUnificado != 0 ? ModoContaItem::Unificado : ModoContaItem::PorUsuario;
}

QString sqlPesquisaContaItem(ModoContaItem modo, double referenciada)
{
    switch (modo) {
    case ModoContaItem::AplicacaoDireta:
        // The text still holds :CODIGO_MATERIAL, so the caller has to bind it before opening the
        // search.
        return contasAplicacaoDireta(referenciada, true).join(QLatin1Char('\n'));
    case ModoContaItem::Unificado:
        return sqlPesquisaEmpenhoCusto(true, referenciada);
    case ModoContaItem::PorUsuario:
        break;
    }
    // The reference state does not count in the per-user mode, so 0 is passed, as leContaItem
    // does.
    return sqlPesquisaEmpenhoCusto(false, 0);
}

ContaItem leContaItem(ModoContaItem modo, double empenho, double empresa, double material, double referenciada,
                      double sequencialNota)
{
    ContaItem c;
    // The two other modes share the lookup of the financial cost lines and ignore the material.
    if (modo != ModoContaItem::AplicacaoDireta) {
        const bool unificado = modo == ModoContaItem::Unificado;
        const EmpenhoCusto e = leEmpenhoCusto(unificado, empenho, empresa, unificado ? referenciada : 0, sequencialNota);
        c.encontrada = e.encontrado;
        c.descricao = e.descricao;
        return c;
    }
    db::Query q(baseDetalheDist());
    // The same conditions as the search list, narrowed to the typed account, so an account the
    // group does not allow is answered as not found.
    q.sql() << contasAplicacaoDireta(referenciada, false) << "   AND P.CODIGO_EMPENHO = :empenho";
    vinculaDetalheDist(q, "CODIGO_MATERIAL", material);
    vinculaDetalheDist(q, "CODIGO_EMPRESA", empresa);
    vinculaDetalheDist(q, "SEQUENCIAL_NOTA_ENTRADA", sequencialNota);
    vinculaDetalheDist(q, "empenho", empenho);
    q.open();
    if (!q.isEmpty()) {
        c.encontrada = true;
        c.descricao = q.field(0).asString();
    }
    return c;
}

QString mensagemContaItem(ModoContaItem modo)
{
    // The lookup answers only found or not found, so each text names several possible causes
    // instead of one.
    switch (modo) {
    case ModoContaItem::AplicacaoDireta:
        return QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo famila deste "
                              "material! Verifique o cadastro de Conta Contábil!");
    case ModoContaItem::Unificado:
        return QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível para o "
                              "módulo financeiro! Verifique o cadastro de Conta Contábil!");
    case ModoContaItem::PorUsuario:
        break;
    }
    return QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser "
                          "um empenho financeiro! Verifique no cadastro de empenho!");
}

QString sqlPesquisaBemItem()
{
    // UNION removes only identical rows: active equipment with a plate that is also an industrial
    // object appears twice, once with the plate and once without. Inactive equipment is left out
    // here, while leBemItem still finds it.
    return QStringList{"SELECT X.\"Descrição\", X.\"Código\", X.\"Placa\" FROM (",
                       "SELECT SUBSTR(E.DESCRICAO, 1, 40) \"Descrição\", E.CODIGO_BEM \"Código\", EF.NUMERO_PLACA \"Placa\"",
                       "  FROM KAVRO_FIS.BEM E JOIN KAVRO_FRO.EQUIPAMENTO EF ON EF.ID_BEM = E.ID_BEM",
                       " WHERE EF.ATIVO_INATIVO = 'A'",
                       "UNION",
                       "SELECT SUBSTR(E.DESCRICAO, 1, 40), E.CODIGO_BEM, ''",
                       "  FROM KAVRO_FIS.BEM E JOIN KAVRO_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = E.ID_BEM) X",
                       " ORDER BY 1"}
        .join(QLatin1Char('\n'));
}

BemItem leBemItem(double codigoBem, double empresa)
{
    db::Query q(baseDetalheDist());
    // Only the first row is used, so ORIGEM decides when the asset is in both tables: the fleet
    // row comes first and its status prevails over the fixed 'A' of the industrial one. ID_BEM
    // then settles a code that several companies of the group share.
    q.sql() << "SELECT /*PRG# 5049*/ X.DESCRICAO, X.SITUACAO FROM ("
            << "SELECT E.ID_BEM, 1 ORIGEM, E.DESCRICAO, EF.ATIVO_INATIVO SITUACAO, E.CODIGO_EMPRESA"
            << "  FROM KAVRO_FIS.BEM E JOIN KAVRO_FRO.EQUIPAMENTO EF ON EF.ID_BEM = E.ID_BEM WHERE E.CODIGO_BEM = :codigo_bem"
            << "UNION ALL"
            << "SELECT E.ID_BEM, 2 ORIGEM, E.DESCRICAO, 'A' SITUACAO, E.CODIGO_EMPRESA"
            << "  FROM KAVRO_FIS.BEM E JOIN KAVRO_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = E.ID_BEM WHERE E.CODIGO_BEM = :codigo_bem) X"
            << QString::fromLatin1(kGrupoEmpresaDetalheDist) << " ORDER BY X.ORIGEM, X.ID_BEM";
    vinculaDetalheDist(q, "codigo_bem", codigoBem);
    vinculaDetalheDist(q, "empresa", empresa);
    q.open();
    BemItem b;
    if (q.isEmpty())
        return b;
    b.encontrado = true;
    // Found and active are kept apart, so a caller can tell an inactive asset from an unknown
    // code.
    b.ativo = campos::texto(q, "SITUACAO") == QLatin1String("A");
    b.descricao = campos::texto(q, "DESCRICAO");
    return b;
}

double objetoCustoBem(double codigoBem)
{
    db::Query q(baseDetalheDist());
    q.setObjectName(QStringLiteral("Q_ObjCusto"));
    // When assets share the code, the one with the lowest ID_BEM supplies the cost object.
    q.sql() << "SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM ORDER BY ID_BEM";
    vinculaDetalheDist(q, "CODIGO_BEM", codigoBem);
    q.open();
    // 0 stands for a code without an asset.
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}

QString sqlPesquisaOrdemIndustrial()
{
    // The order's own description is shown first and the industrial object's only when that is
    // null. The LEFT JOIN keeps orders that have no object.
    return QStringList{"SELECT OS.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\", COALESCE(OS.DESCRICAO, OI.DESCRICAO) \"Descrição\",",
                       "       OS.DATA_ABERTURA \"Data Abertura\"",
                       "  FROM KAVRO_MAN.ORDEM_SERVICO OS",
                       "  LEFT JOIN KAVRO_MAN.OBJETO_INDUSTRIA OI ON OI.ID_OBJETO_INDUSTRIA = OS.ID_OBJETO_INDUSTRIA",
                       " WHERE OS.DATA_ENCERRAMENTO IS NULL",
                       " ORDER BY OS.DATA_ABERTURA DESC, OS.SEQUENCIAL_ORDEM_SERVICO DESC"}
        .join(QLatin1Char('\n'));
}

OrdemServicoItem leOrdemIndustrial(double numero)
{
    db::Query q(baseDetalheDist());
    // A closed order is treated like an unknown number: not found.
    q.sql() << "SELECT OS.DESCRICAO FROM KAVRO_MAN.ORDEM_SERVICO OS"
            << " WHERE OS.SEQUENCIAL_ORDEM_SERVICO = :numero AND OS.DATA_ENCERRAMENTO IS NULL";
    vinculaDetalheDist(q, "numero", numero);
    q.open();
    OrdemServicoItem o;
    if (!q.isEmpty()) {
        o.encontrada = true;
        o.descricao = q.field(0).asString();
    }
    return o;
}

QString sqlPesquisaOrdemFrotas()
{
    // The inner joins limit the list to open orders of one asset, so :CODIGO_BEM must be bound
    // before it is opened.
    return QStringList{"SELECT OS.NUMERO_ORDEM_SERVICO \"Ordem Serviço\", OS.DATA_ABERTURA \"Data Abertura\"",
                       "  FROM KAVRO_FRO.ORDEM_SERVICO OS",
                       "  JOIN KAVRO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = OS.CODIGO_EQUIPAMENTO",
                       "  JOIN KAVRO_FIS.BEM B ON B.ID_BEM = EQ.ID_BEM",
                       " WHERE OS.DATA_ENCERRAMENTO IS NULL AND B.CODIGO_BEM = :CODIGO_BEM",
                       " ORDER BY OS.DATA_ABERTURA DESC, OS.NUMERO_ORDEM_SERVICO DESC"}
        .join(QLatin1Char('\n'));
}

OrdemServicoItem leOrdemFrotas(double numero, double codigoBem)
{
    db::Query q(baseDetalheDist());
    // The number and the asset must both match; an open order of another vehicle is not found.
    q.sql() << "SELECT OS.DATA_ABERTURA FROM KAVRO_FRO.ORDEM_SERVICO OS"
            << "  JOIN KAVRO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = OS.CODIGO_EQUIPAMENTO"
            << "  JOIN KAVRO_FIS.BEM B ON B.ID_BEM = EQ.ID_BEM"
            << " WHERE OS.DATA_ENCERRAMENTO IS NULL AND B.CODIGO_BEM = :CODIGO_BEM AND OS.NUMERO_ORDEM_SERVICO = :numero";
    vinculaDetalheDist(q, "CODIGO_BEM", codigoBem);
    vinculaDetalheDist(q, "numero", numero);
    q.open();
    OrdemServicoItem o;
    if (!q.isEmpty()) {
        o.encontrada = true;
        // The opening date, day first, takes the place of a description for fleet orders.
        o.descricao = q.field(0).asDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return o;
}

QStringList sqlInformarEquipamento()
{
    // The LEFT JOIN and NVL let an invoice without a category answer zeros and a null type instead
    // of no row.
    return {"SELECT /*PRG# 5049*/ NVL(C.INFORMAR_EQUIPAMENTO_ITEM, 0) INFORMAR_EQUIPAMENTO,",
            "       NVL(C.EXIGE_OS_MNT_APLICACAO_DIRETA, 0) EXIGE_OS_MNT_APLICACAO_DIRETA, C.TIPO_OS_APLICACAO_DIRETA",
            "  FROM KAVRO_MAT.NOTA_ENTRADA N",
            "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"};
}

DemandasCategoriaItem leDemandasCategoriaItem(double sequencialNota)
{
    db::Query q(baseDetalheDist());
    q.sql() = sqlInformarEquipamento();
    vinculaDetalheDist(q, "SEQUENCIAL_NOTA_ENTRADA", sequencialNota);
    q.open();
    DemandasCategoriaItem d;
    // An unknown invoice gives the default demands.
    if (q.isEmpty())
        return d;
    d.informarEquipamento = int(campos::numero(q, "INFORMAR_EQUIPAMENTO"));
    d.exigeOs = int(campos::numero(q, "EXIGE_OS_MNT_APLICACAO_DIRETA"));
    // Normalised because the layout compares with a capital "M" or "F": a stored " f" still counts
    // as "F".
    d.tipoOs = campos::texto(q, "TIPO_OS_APLICACAO_DIRETA").trimmed().toUpper();
    return d;
}

LayoutDetalheDistribuicao layoutDetalheDistribuicao(const DemandasCategoriaItem& demandas, bool combustivel)
{
    LayoutDetalheDistribuicao l;
    l.bemVisivel = demandas.informarEquipamento == 1;
    l.alturaDestino = l.bemVisivel ? 110 : 80;
    // A hidden asset field gets -1 and the cost object moves up from 2 to 1.
    l.ordemBem = l.bemVisivel ? 1 : -1;
    l.ordemObjetoCusto = l.bemVisivel ? 2 : 1;
    l.frotasVisivel = combustivel && demandas.informarEquipamento == 1;
    // The 30 units of difference match those between the two destination heights, 110 and 80, so
    // the fleet group moves along with the area above it.
    l.topoFrotas = l.bemVisivel ? 245 : 215;
    // With the asset demanded, a fuel item gets 352 and another item 276; without that demand the
    // height is 276 even for fuel.
    l.alturaDialogo = l.frotasVisivel ? 352 : 276;
    // The type matters only when an order is demanded. It can equal just one of the two letters,
    // so at most one group shows and its height is added once; for a fuel item with the asset
    // demanded and type "F" the total is 352 plus that height. Another type shows neither group
    // and adds nothing.
    if (demandas.exigeOs == 1) {
        l.manutencaoVisivel = demandas.tipoOs == QLatin1String("M");
        l.ordemFrotasVisivel = demandas.tipoOs == QLatin1String("F");
        if (l.manutencaoVisivel || l.ordemFrotasVisivel)
            l.alturaDialogo += kAlturaGrupoOrdemServicoItem;
    }
    return l;
}

} // namespace kavro::inbound
