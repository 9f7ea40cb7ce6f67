/*
 * Builds the SafeTrace document of an order from the production and slaughter tables. The order's
 * boxes are read first, and they yield the production tables whose carcasses are read next:
 * directly in the host database, then in the database of the unit that supplied the raw material,
 * then through intermediate cuts in the host. The readings are appended to one list and merged
 * without duplicates into the document. An installer registers the factory that ties this builder
 * to the application's main database. Values that must be numeric raise an error instead of going
 * out wrong.
 */
#include "integrations/ConstrutorSafeTrace.h"

#include "core/TDatabase.h"
#include "core/U_DataModule_Library.h"
#include "core/U_KAVRO_ConexoesAjuste.h"
#include "core/U_Utilitarios_Digitos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace kavro::integrations {
namespace {

using namespace WSIntegracaoSafeTrace;

// A text of digits as the 64-bit number the document carries; 0 when empty. Punctuation of a CNPJ or
// CPF is dropped; anything else makes the document fail.
qint64 numeroSafeTrace(const QString& texto, const QString& oQue)
{
    // A CNPJ written 12.345.678/0001-90 becomes 12345678000190. Leading zeros vanish, since the
    // document carries a number. The error message quotes the text as stored, not the cleaned one,
    // so the record can be found.
    const QString t = core::limpaCpfCnpj(texto);
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("%1 não é um número: '%2'.").arg(oQue, texto));
    return n;
}

// Tells whether the plant slaughters at all: one slaughter record of any date is enough. COUNT
// returns a row even for an empty table, so the field can be read without testing for end of data.
bool haAbatesSafeTrace(const db::Database& d)
{
    db::Query q(d);
    q.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_PEC.REGISTRO_ABATE";
    q.open();
    return q.field(0).asFloat() > 0;
}

// The outer joins keep boxes that lack a production table, a production order or a reception. The
// other joins are strict, so an order without an outgoing invoice returns no boxes. The EXISTS
// compares head offices, falling back to the customer's own CGC: a branch qualifies when any
// customer of its group is active for SafeTrace. MAX reduces several EAN codes to one, and the
// final sort makes the box order repeatable.
const char* const kSqlCaixasSafeTrace =
    "SELECT LE.NUMERO_CAIXA, LE.DATA_PRODUCAO, LE.DATA_ABATE, LE.CODIGO_SIF, LE.PALETE, IPL.PESO, IT.ID_TABELA_PCP,"
    "       PR.DESCRICAO, PR.CODIGO_BARRA, NS.NOTA_SAIDA, C.CGC,"
    "       (SELECT MAX(EAN.CODIGO_EAN) FROM KAVRO_VEN.PRODUTO_EAN EAN"
    "         WHERE EAN.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO AND EAN.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    "           AND EAN.PADRAO_EAN = '13') EAN,"
    "       OP.DATA_ABATE DATA_ABATE_ORDEM, OP.SIF SIF_ORDEM, IR.DATA_ABATE DATA_ABATE_RECEPCAO, IR.SIF SIF_RECEPCAO"
    "  FROM KAVRO_VEN.ITEM_PEDIDO_LOTE IPL"
    "  JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
    "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO"
    "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    "  JOIN KAVRO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
    "  JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IPL.SEQUENCIAL_PRODUTO"
    "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    "  LEFT JOIN KAVRO_PCP.ITEM_TABELA_PCP IT ON IT.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP"
    "  LEFT JOIN KAVRO_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = LE.ID_ORDEM_PRODUCAO"
    "  LEFT JOIN KAVRO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO"
    " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
    "   AND EXISTS (SELECT 1 FROM KAVRO_FIN.CLIENTE M"
    "                WHERE M.ATIVO_SAFE_TRACE = 1 AND NVL(M.CGC_MATRIZ, M.CGC) = NVL(C.CGC_MATRIZ, C.CGC))"
    " ORDER BY LE.NUMERO_CAIXA, IPL.ID_ITEM_PEDIDO_LOTE";

// The boxes of the order, and the production tables of the boxes in box order.
std::vector<caixa> caixasSafeTrace(const db::Database& d, const PedidoSafeTrace& pedido, bool comAbate,
                                   std::vector<double>& tabelas)
{
    db::Query q(d);
    q.sql() << QString::fromLatin1(kSqlCaixasSafeTrace);
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido.sequencialPedido);
    q.open();
    std::vector<caixa> caixas;
    // Converted through an integer because a large double printed directly could come out in
    // exponent form.
    const QString numeroPedido = QString::number(qint64(pedido.sequencialPedido)).left(10);
    for (; !q.eof(); q.next()) {
        auto campo = [&q](const char* nome) -> const db::Field& { return q.fieldByName(QLatin1String(nome)); };
        caixa c;
        c.numeroPedido = numeroPedido;
        const QString ean = campo("EAN").asString().trimmed();
        // The 13-digit EAN registered for the order's company comes first; the product's own
        // barcode is the fallback. With neither, the code goes out as 0.
        const QString codigo = (ean.isEmpty() ? campo("CODIGO_BARRA").asString().trimmed() : ean).left(13);
        c.codigoProduto = numeroSafeTrace(codigo, QStringLiteral("O código de barras do produto %1").arg(campo("DESCRICAO").asString()));
        c.nomeProduto = campo("DESCRICAO").asString().left(25);
        c.pesoLiquidoProduto = formataPesoSafeTrace(campo("PESO").asFloat());
        c.idCaixa = campo("NUMERO_CAIXA").asString().left(15);
        c.dataDesossa = formataDataHoraSafeTrace(campo("DATA_PRODUCAO").value().toDateTime());
        QDate abate = campo("DATA_ABATE").value().toDate();
        QString sif = campo("CODIGO_SIF").asString();
        // comAbate says that the plant has slaughter records of its own, in which case the lot's
        // date and SIF are used as they stand.
        if (!comAbate) {
            // a plant that does not slaughter: the raw material's date and SIF come from where the lot came
            const bool produzido = !campo("DATA_ABATE_ORDEM").isNull() || !campo("SIF_ORDEM").isNull();
            // The two values follow different rules: a slaughter date already on the lot is kept,
            // while the SIF is replaced in any case. If the production order has either value,
            // both are taken from it; otherwise from the reception.
            if (!abate.isValid())
                abate = (produzido ? campo("DATA_ABATE_ORDEM") : campo("DATA_ABATE_RECEPCAO")).value().toDate();
            sif = (produzido ? campo("SIF_ORDEM") : campo("SIF_RECEPCAO")).asString();
        }
        // The deboning lot is identified by the slaughter date, so boxes of the same slaughter day
        // share one lot text.
        c.loteDesossa.inter = formataDataSafeTrace(abate);
        c.sifFrigorifico = sif;
        c.numeroNota = campo("NOTA_SAIDA").asString();
        c.palete = campo("PALETE").asString();
        c.cnpjDestino = numeroSafeTrace(campo("CGC").asString(), QStringLiteral("O CNPJ do cliente"));
        caixas.push_back(std::move(c));
        // One entry for each box, repeats included; the caller sorts the list and removes the
        // repeats before reading carcasses.
        tabelas.push_back(campo("ID_TABELA_PCP").asFloat());
    }
    return caixas;
}

// The carcass reading of a production table; `corteIntermediario` reaches the carcass through the
// quarter of the earlier weighing the lot's quarter names.
QString sqlCarcacasSafeTrace(bool corteIntermediario)
{
    // Both forms end with the carcass's quarter under the alias Q, so the rest of the statement is
    // the same for them. The two do not return the same weighing twice: the indirect form takes
    // quarters without a slaughter record, and the direct form loses those in its strict join to
    // REGISTRO_ABATE.
    const QString quarteio = corteIntermediario
        ? QStringLiteral("  JOIN KAVRO_PCP.QUARTEIO QI ON QI.ID_QUARTEIO = PD.ID_QUARTEIO AND QI.ID_REGISTRO_ABATE IS NULL"
                         "  JOIN KAVRO_PEC.PESAGEM_DESOSSA PDO ON PDO.ID_PESAGEM_DESOSSA = QI.ID_PESAGEM_DESOSSA_ORIGEM"
                         "  JOIN KAVRO_PCP.QUARTEIO Q ON Q.ID_QUARTEIO = PDO.ID_QUARTEIO")
        : QStringLiteral("  JOIN KAVRO_PCP.QUARTEIO Q ON Q.ID_QUARTEIO = PD.ID_QUARTEIO");
    // The MAX subqueries keep one row per weighing even when a purchase has several notes, GTAs or
    // species groups; joining those tables would multiply the rows. Farm, owner and town come by
    // outer joins, so a carcass without a registered origin is still listed. The %1 is the place
    // of the quarter joins chosen above.
    return QStringLiteral(
               "SELECT IT.ID_TABELA_PCP, PD.ID_PESAGEM_DESOSSA, PD.DATA_PESAGEM, LA.SEQUENCIA, LA.DATA_ABATE, RA.SEQUENCIAL_ABATE,"
               "       RA.SEXO, RA.QTDE_DENTES, Q.BANDA, QC.DESCRICAO ACABAMENTO, PC.PESO_1, PC.PESO_2, FP.DESCRICAO NOME_QUARTO,"
               "       E.SIF, E.RAZAO_SOCIAL, E.CGC, E.UF, E.CIDADE, PR.ID_PROPRIEDADE_RURAL, PR.DESCRICAO PROPRIEDADE,"
               "       PR.CNPJ_PROPRIEDADE, PR.NIRF, PR.CAR, EN.NOME PROPRIETARIO, EN.CPF_CNPJ, CI.DESCRICAO MUNICIPIO,"
               "       CI.UF UF_PROPRIEDADE, CI.LATITUDE, CI.LONGITUDE,"
               "       (SELECT MAX(NF.NUMERO_NOTA) FROM KAVRO_PEC.NOTA_FISCAL_PRODUTOR NF"
               "         WHERE NF.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) NF_PRODUTOR,"
               "       (SELECT MAX(RG.NUMERO_GTA) FROM KAVRO_PEC.RECEBIMENTO_GADO RG"
               "         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) GTA,"
               "       (SELECT MAX(GE.DESCRICAO) FROM KAVRO_PEC.RECEBIMENTO_GADO RG"
               "          JOIN KAVRO_PEC.GRUPO_ESPECIE GE ON GE.ID_GRUPO_ESPECIE = RG.ID_GRUPO_ESPECIE"
               "         WHERE RG.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO) TIPO_PROTEINA,"
               "       (SELECT MAX(LE.CODIGO_SIF) FROM KAVRO_PCP.LOTE_ENTRADA LE"
               "         WHERE LE.ID_ITEM_TABELA_PCP = PD.ID_ITEM_TABELA_PCP) SIF_DESOSSA"
               "  FROM KAVRO_PEC.PESAGEM_DESOSSA PD"
               "  JOIN KAVRO_PCP.ITEM_TABELA_PCP IT ON IT.ID_ITEM_TABELA_PCP = PD.ID_ITEM_TABELA_PCP"
               "%1"
               "  JOIN KAVRO_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE"
               "  JOIN KAVRO_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE"
               "  LEFT JOIN KAVRO_PEC.PESAGEM_CARCACA PC ON PC.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE"
               "  LEFT JOIN KAVRO_PEC.QUALIDADE_CARCACA QC ON QC.ID_QUALIDADE_CARCACA = PC.ID_QUALIDADE_CARCACA"
               "  LEFT JOIN KAVRO_PCP.FAMILIA_PRODUCAO FP ON FP.ID_FAMILIA_PRODUCAO = Q.ID_FAMILIA_PRODUCAO"
               "  LEFT JOIN KAVRO_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO"
               "  LEFT JOIN KAVRO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL"
               "  LEFT JOIN KAVRO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = PR.ID_ENTIDADE"
               "  LEFT JOIN KAVRO_FIN.CEP CP ON CP.CEP = PR.CEP"
               "  LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = CP.CODIGO_CIDADE"
               "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = RA.CODIGO_EMPRESA"
               " WHERE IT.ID_TABELA_PCP = :ID_TABELA_PCP")
        .arg(quarteio);
}

// Pairs a carcass with its protein type, which belongs to the document as a whole and has no field
// in the entry.
struct CarcacaLida {
    entrada e;
    QString tipoProteina;
};

// The identity of a carcass row for the union without duplicates: every value it carries.
QString chaveCarcaca(const entrada& e)
{
    // The 0x1F control character separates the values, so "1","23" and "12","3" give different
    // keys. A field added to the carcass entry must be added here as well, or rows that differ
    // only in it would be merged.
    return QStringList{e.numeroPedido, e.dataAbate, e.loteAbate, e.sequencialAbateLote, e.sexo, e.idBanda,
                       QString::number(e.qtdeDentes), e.acabamento, e.pesoCarcacaQuente, e.dataDesossa, e.loteDesossa,
                       e.nomeQuarto, e.sifFrigorifico, e.razaosocialFrigorifico, QString::number(e.cnpjFrigorifico),
                       e.ufFrigorifico, e.municipioFrigorifico, e.nomePropriedade, e.razaoSocialPropriedade,
                       QString::number(e.cnpjPropriedade), e.ufPropriedade, e.nirfPropriedade, e.municipioPropriedade,
                       e.latitudePropriedade, e.longitudePropriedade, e.CAR, e.codPropriedade, e.nfPropriedade, e.GTA,
                       e.sifDesossa}
        .join(QChar(0x1f));
}

// Appends to lidas without clearing it, so successive calls build one list. The order of those
// calls matters, because the merge keeps the first of equal rows.
void leCarcacasSafeTrace(const db::Database& d, bool corteIntermediario, const std::vector<double>& tabelas,
                         std::vector<CarcacaLida>& lidas)
{
    db::Query q(d);
    q.sql() << sqlCarcacasSafeTrace(corteIntermediario);
    for (double tabela : tabelas) {
        // The same query object serves all the tables; it is closed before the parameter changes
        // and opened again to run with the new value.
        q.close();
        q.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(tabela);
        q.open();
        for (; !q.eof(); q.next()) {
            auto campo = [&q](const char* nome) -> const db::Field& { return q.fieldByName(QLatin1String(nome)); };
            entrada e;
            // For a carcass this field carries the production table's number, not the sales
            // order's number that the boxes carry.
            e.numeroPedido = QString::number(qint64(campo("ID_TABELA_PCP").asFloat()));
            e.dataAbate = formataDataHoraSafeTrace(campo("DATA_ABATE").value().toDateTime());
            e.loteAbate = campo("SEQUENCIA").asString();
            e.sequencialAbateLote = campo("SEQUENCIAL_ABATE").asString();
            e.sexo = campo("SEXO").asString();
            e.idBanda = campo("BANDA").asString();
            e.qtdeDentes = int(campo("QTDE_DENTES").asFloat());
            e.acabamento = campo("ACABAMENTO").asString();
            // Each carcass has two weights, one per side: band 1 takes PESO_1 and any other band
            // takes PESO_2.
            e.pesoCarcacaQuente = formataPesoSafeTrace((campo("BANDA").asFloat() == 1 ? campo("PESO_1") : campo("PESO_2")).asFloat());
            e.dataDesossa = formataDataHoraSafeTrace(campo("DATA_PESAGEM").value().toDateTime());
            // The weighing's ID serves as the deboning lot here, whereas a box uses its slaughter
            // date.
            e.loteDesossa = campo("ID_PESAGEM_DESOSSA").asString();
            e.nomeQuarto = campo("NOME_QUARTO").asString();
            e.sifFrigorifico = campo("SIF").asString();
            e.razaosocialFrigorifico = campo("RAZAO_SOCIAL").asString();
            e.cnpjFrigorifico = numeroSafeTrace(campo("CGC").asString(), QStringLiteral("O CNPJ do frigorífico"));
            e.ufFrigorifico = campo("UF").asString();
            e.municipioFrigorifico = campo("CIDADE").asString();
            e.nomePropriedade = campo("PROPRIEDADE").asString();
            // Name and number are chosen together. A farm with its own CNPJ is sent under its own
            // name and CNPJ; without one, the owner's name and CPF or CNPJ take their place, so
            // the two always describe the same party.
            const QString cnpjPropriedade = campo("CNPJ_PROPRIEDADE").asString().trimmed();
            e.razaoSocialPropriedade = cnpjPropriedade.isEmpty() ? campo("PROPRIETARIO").asString() : e.nomePropriedade;
            e.cnpjPropriedade = numeroSafeTrace(cnpjPropriedade.isEmpty() ? campo("CPF_CNPJ").asString() : cnpjPropriedade,
                                                QStringLiteral("O CPF/CNPJ da propriedade"));
            e.ufPropriedade = campo("UF_PROPRIEDADE").asString();
            e.nirfPropriedade = campo("NIRF").asString();
            e.municipioPropriedade = campo("MUNICIPIO").asString();
            e.latitudePropriedade = campo("LATITUDE").asString();
            e.longitudePropriedade = campo("LONGITUDE").asString();
            e.CAR = campo("CAR").asString();
            e.codPropriedade = campo("ID_PROPRIEDADE_RURAL").asString();
            e.nfPropriedade = campo("NF_PRODUTOR").asString();
            e.GTA = campo("GTA").asString();
            e.sifDesossa = campo("SIF_DESOSSA").asString();
            // The entry is moved into the list, so e must not be read after this; the protein type
            // comes from the query's current row.
            lidas.push_back({std::move(e), campo("TIPO_PROTEINA").asString()});
        }
    }
}

// The database link of the unit that supplied the raw material of the order's boxes (the first found).
QString linkFornecedorSafeTrace(const db::Database& d, double sequencialPedido)
{
    // Follows the boxes back through their reception to the supplying unit. Lots without a
    // reception drop out in the joins, and the sort matches that of the boxes, so the first box
    // with a linked supplier decides.
    db::Query q(d);
    q.sql() << "SELECT U.DBLINK FROM KAVRO_VEN.ITEM_PEDIDO_LOTE IPL"
            << "  JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
            << "  JOIN KAVRO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
            << "  JOIN KAVRO_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO"
            << "  JOIN KAVRO_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = IR.ID_RECEPCAO_PRODUTO"
            << "  JOIN KAVRO.UNIDADE U ON U.ID_ENTIDADE = R.ID_ENTIDADE"
            << " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND U.DBLINK IS NOT NULL"
            << " ORDER BY LE.NUMERO_CAIXA, IPL.ID_ITEM_PEDIDO_LOTE";
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    // An empty result means that no supplier has a link, and the caller then skips the remote
    // reading.
    return q.isEmpty() ? QString() : q.field(0).asString().trimmed();
}

// Opens the supplier's database through a connection configured in the settings, rather than
// through a link inside the SQL. A bad name or a missing setting stops the whole document, so it
// is not sent without the supplier's carcasses.
db::Database conexaoLinkSafeTrace(const QString& link, const db::Database& host)
{
    // The name becomes part of a settings key, so it is limited to letters, digits, underscore,
    // dot and @ before use. A slash, for example, would change the key's path.
    static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z0-9_.@]+$"));
    if (!nomeValido.match(link).hasMatch())
        throw Error(QStringLiteral("O link de banco de dados \"%1\" da unidade fornecedora não é válido.").arg(link));
    const db::Database d = core::conexaoDoAjuste(ajusteLinkSafeTrace(link), host);
    if (!d.isValid())
        throw Error(QStringLiteral("O link de banco de dados \"%1\" da unidade fornecedora não está configurado (\"%2\").")
                        .arg(link, ajusteLinkSafeTrace(link)));
    return d;
}

} // namespace

// The key is in upper case however the unit's record writes the link: "filial2" looks for
// database/links/FILIAL2.
QString ajusteLinkSafeTrace(const QString& link) { return QStringLiteral("database/links/") + link.toUpper(); }

// Fills the document in a fixed order: header, boxes, then carcasses. An error in any reading
// leaves through the exception, so the caller gets either the whole document or none.
pedido preencherRomaneioSafeTrace(const db::Database& host, double /*sequencialRomaneio*/, const PedidoSafeTrace& pedidoRomaneio)
{
    pedido p;
    p.numeroPedido = QString::number(qint64(pedidoRomaneio.sequencialPedido));
    p.sifFrigorifico = pedidoRomaneio.sif;
    p.emailRetorno = pedidoRomaneio.destinatario;
    p.siglaWebService = QStringLiteral("SAFETRACE");
    std::vector<double> tabelas;
    p.caixas = caixasSafeTrace(host, pedidoRomaneio, haAbatesSafeTrace(host), tabelas);
    // An order without qualifying boxes returns with its header alone; there are no production
    // tables to look up, so the carcass queries are skipped.
    if (p.caixas.empty())
        return p;
    // unique removes only neighbouring repeats, hence the sort before it: 7, 3, 7 becomes 3, 7.
    // Each table is then read once per pass.
    std::sort(tabelas.begin(), tabelas.end());
    tabelas.erase(std::unique(tabelas.begin(), tabelas.end()), tabelas.end());

    std::vector<CarcacaLida> lidas;
    leCarcacasSafeTrace(host, false, tabelas, lidas);
    // the link of this order only: the next order looks up its own
    const QString link = linkFornecedorSafeTrace(host, pedidoRomaneio.sequencialPedido);
    if (!link.isEmpty())
        leCarcacasSafeTrace(conexaoLinkSafeTrace(link, host), false, tabelas, lidas);
    // The intermediate cuts are read last and from the host alone, so their rows follow the direct
    // ones in the document.
    leCarcacasSafeTrace(host, true, tabelas, lidas);

    std::set<QString> vistas;
    for (CarcacaLida& l : lidas) {
        // The key must be built before the entry is moved out below. insert reports false for a
        // key already seen, so a carcass read from both databases is listed once.
        if (!vistas.insert(chaveCarcaca(l.e)).second)
            continue;
        // Overwritten by each kept row, so the document ends with the protein type of the last
        // distinct carcass.
        p.tipoProteina = l.tipoProteina;
        p.entradas.push_back(std::move(l.e));
    }
    return p;
}

// Only registers the factory. The data module is looked up when the factory is called, so this may
// run before the module exists; until then the factory returns null.
void instalaIntegracaoSafeTraceBanco()
{
    instalaIntegracaoSafeTrace([]() -> std::unique_ptr<IIntegracaoSafeTrace> {
        if (!core::DataModule_Library)
            return nullptr;
        const core::TDatabase& host = core::DataModule_Library->Database1;
        // The lambda holds a reference to the data module's database, so the module must outlive
        // the integration object. The handle is fetched at each call and not stored at creation.
        return std::make_unique<TIntegracaoSafeTrace>(host, [&host](double romaneio, const PedidoSafeTrace& pedido) {
            return preencherRomaneioSafeTrace(host.handle(), romaneio, pedido);
        });
    });
}

} // namespace kavro::integrations
