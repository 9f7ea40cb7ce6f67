/*
 * Builds the TX2 document of an NF-e from the invoice tables. gerarTX2NFe opens the header query
 * for the access key, opens it again when the hash made from that key is wanted, then writes the
 * header tags, the invoice-level groups and the items with their child groups. Queries and hooks
 * share the values of one context, and the referenced keys pass through the in-clause list under
 * key 33. Payment and e-mail callbacks add their lines before the closing SALVAR, and a copy of
 * the text is stored on the invoice.
 */
#include "edoc/DocumentoNFe.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "platform/core/Settings.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <stdexcept>

namespace kavro::edoc {
namespace {

// Referenced keys already written into the NF-e.
constexpr int kChaveReferenciadasNFe = 33;

// Null for a column the query does not return, so a caller's own SQL may leave columns out without
// an error here.
QVariant valorColunaNFe(const db::Query& q, const QString& coluna)
{
    const db::Field* f = q.findField(coluna);
    return f ? f->value() : QVariant();
}

// Answers 1 or 0, not the count: five matching items still give 1. The list goes into the SQL text
// as it stands, so it must hold ready-quoted literals, as the constants in gerarTX2NFe do.
int contaItensCstNFe(int id_nota, const QString& lista)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT COUNT(*) AS QTD FROM KAVRO_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :id_nota AND CST_ICMS IN (%1)").arg(lista);
    q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
    q.open();
    return q.field(0).asInteger() > 0 ? 1 : 0;
}

// Clears key 33 on every way out.
struct ChaveReferenciadasNFe {
    // Also cleared on entry, so keys left by an earlier use of key 33 do not mix with this
    // invoice's.
    ChaveReferenciadasNFe() { core::limpaClausulaIn(kChaveReferenciadasNFe); }
    ~ChaveReferenciadasNFe()
    {
        // An exception leaving a destructor ends the program, and this one also runs while an
        // error from the groups is on its way to the caller.
        try {
            core::limpaClausulaIn(kChaveReferenciadasNFe);
        } catch (...) {
        }
    }
};

// One Nref group per query, in list order.
std::vector<GrupoTX2> gruposReferenciadasNFe(const ConsultasTX2NFe& c)
{
    std::vector<GrupoTX2> grupos;
    for (int i = 0; i < c.referenciadas.size(); ++i) {
        GrupoTX2 g;
        g.sql = c.referenciadas.at(i);
        g.abertura = {QStringLiteral("INCLUIRPARTE=Nref")};
        g.fechamento = {QStringLiteral("SALVARPARTE=Nref")};
        // The group at indiceReferenciadaECF gets no hook, so its rows put nothing into the list.
        // The other groups register each non-null refNFe_BA02 under key 33.
        if (i != c.indiceReferenciadaECF)
            g.antesDosCampos = [](const db::Query& q, ContextoTX2&) {
                const QVariant chave = valorColunaNFe(q, QStringLiteral("refNFe_BA02"));
                if (!chave.isNull())
                    core::insereClausulaIn(kChaveReferenciadasNFe, chave.toString());
            };
        grupos.push_back(std::move(g));
    }
    return grupos;
}

// A blank query means the group is not used, and it is dropped together with its children.
void adicionaSeTemSqlNFe(std::vector<GrupoTX2>& grupos, GrupoTX2 g)
{
    if (!g.sql.trimmed().isEmpty())
        grupos.push_back(std::move(g));
}

// The item groups: DI with its additions, presumed credit, export lines, indirect export with the
// drawback line, fuel origin.
std::vector<GrupoTX2> gruposItemNFe(const ConsultasTX2NFe& c, bool creditoPresumido)
{
    // Ties a child query's id_item_nota parameter to the ID_ITEM_NOTA column, so the group reads
    // the rows of the current item only.
    const std::vector<std::pair<QString, QString>> porItem = {{QStringLiteral("id_item_nota"), QStringLiteral("ID_ITEM_NOTA")}};
    std::vector<GrupoTX2> filhos;

    GrupoTX2 di = grupoTX2(c.declaracaoImportacao, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRPARTE=DI"),
                                  QStringLiteral("SALVARPARTE=DI"));
    di.vinculos = porItem;
    GrupoTX2 adi = grupoTX2(c.adicoesDI, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=ADI"), QStringLiteral("SALVARPARTE=ADI"));
    adi.vinculos = {{QStringLiteral("id_item_nota"), QStringLiteral("ID_ITEM_NOTA")}};
    // The additions must enter di before di itself is added: the group is passed by value, so a
    // later change to di would not reach the copy in filhos.
    adicionaSeTemSqlNFe(di.filhos, adi);
    adicionaSeTemSqlNFe(filhos, di);

    if (creditoPresumido) {
        GrupoTX2 cp = grupoTX2(c.creditoPresumido, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRPARTE=I05G"),
                                      QStringLiteral("SALVARPARTE=I05G"));
        cp.vinculos = porItem;
        adicionaSeTemSqlNFe(filhos, cp);
    }
    // No opening or closing line: its fields stand directly among the item's own.
    GrupoTX2 exp = grupoTX2(c.exportacaoItem, LinhasGrupoTX2::Primeira);
    exp.vinculos = porItem;
    adicionaSeTemSqlNFe(filhos, exp);

    if (!c.exportacaoIndireta.trimmed().isEmpty()) {
        // the drawback number of the item, read once per item by the hooks
        auto drawback = [sql = c.drawback](const QVariant& idItem) -> QVariant {
            if (sql.trimmed().isEmpty())
                return {};
            db::Query q;
            q.sql() << sql;
            // The parameter is looked up rather than assumed, so a drawback query without
            // id_item_nota still runs.
            if (db::Param* p = q.findParam(QStringLiteral("id_item_nota")))
                p->setValue(idItem);
            q.open();
            return q.isEmpty() ? QVariant() : q.field(0).value();
        };
        GrupoTX2 ind = grupoTX2(c.exportacaoIndireta, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=detExport"),
                                       QStringLiteral("SALVARPARTE=detExport"));
        ind.vinculos = porItem;
        ind.parteDosCampos = QStringLiteral("ExportInd");
        // Writes the drawback number ahead of the export's fields, inside the detExport part that
        // is already open.
        ind.antesDosCampos = [drawback](const db::Query&, ContextoTX2& ctx) {
            const QVariant n = drawback(ctx.valores.value(QStringLiteral("id_item_nota")));
            if (!n.isNull())
                ctx.linhas << QStringLiteral("nDraw_I51=") + n.toString();
        };
        // An item without indirect-export rows but with a drawback number still gets a detExport
        // part holding just nDraw_I51; without a number nothing is written.
        ind.semLinhas = [drawback](ContextoTX2& ctx) {
            const QVariant n = drawback(ctx.valores.value(QStringLiteral("id_item_nota")));
            if (!n.isNull())
                ctx.linhas << QStringLiteral("INCLUIRPARTE=detExport") << QStringLiteral("nDraw_I51=") + n.toString()
                           << QStringLiteral("SALVARPARTE=detExport");
        };
        filhos.push_back(std::move(ind));
    }
    GrupoTX2 comb = grupoTX2(c.origemCombustivel, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=LA18"),
                                    QStringLiteral("SALVARPARTE=LA18"));
    comb.vinculos = porItem;
    adicionaSeTemSqlNFe(filhos, comb);
    return filhos;
}

} // namespace

// Fills in the header and item queries only. gerarTX2NFe leaves out the optional groups whose
// query is blank, so supplying more SQL is what switches them on.
const ConsultasTX2NFe& consultasTX2NFe()
{
    static const ConsultasTX2NFe consultas = [] {
        ConsultasTX2NFe c;
        // The alias ID_A03 carries the prefix 'NFe' that gerarTX2NFe cuts off to get the key.
        // NULLIF turns the empty hash of the first opening into null.
        c.tags = QStringLiteral(
            "SELECT 'NFe' || N.CHAVE_ACESSO AS \"ID_A03\", COALESCE(N.MODELO_DOCUMENTO, '55') AS \"mod_B06\","
            " N.SERIE AS \"serie_B07\", N.NUMERO_DOCUMENTO AS \"nNF_B08\", N.TIPO_DOCUMENTO AS \"tpNF_B11\","
            " E.RAZAO_SOCIAL AS \"xNome_C03\", E.UF AS \"UF_C12\","
            " D.NOME AS \"xNome_E04\", D.UF AS \"UF_E12\", N.VALOR_TOTAL AS \"vNF_W16\","
            " CAST(:impressora_edoc AS VARCHAR(250)) AS \"impressora\","
            " NULLIF(CAST(:hashCSRT AS VARCHAR(100)), '') AS \"hashCSRT_ZD09\","
            " N.ID_NOTA_FISCAL AS \"ID_NOTA\""
            " FROM KAVRO_NFE.NOTA_FISCAL N"
            " LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
            " LEFT JOIN KAVRO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST"
            " WHERE N.ID_NOTA_FISCAL = :id_nota");
        // ID_ITEM_NOTA must stay in the result, since the child groups are tied to it; it also
        // settles the order of items sharing a number.
        c.itens = QStringLiteral(
            "SELECT I.NUMERO_ITEM AS \"nItem_H02\", I.CODIGO_PRODUTO AS \"cProd_I02\", I.DESCRICAO AS \"xProd_I04\","
            " I.NCM AS \"NCM_I05\", I.CFOP AS \"CFOP_I08\", I.UNIDADE_MEDIDA AS \"uCom_I09\", I.QUANTIDADE AS \"qCom_I10\","
            " I.VALOR_UNITARIO AS \"vUnCom_I10a\", I.TOTAL_ITEM AS \"vProd_I11\", I.CST_ICMS AS \"CST_N12\","
            " I.ID_ITEM_NOTA AS \"ID_ITEM_NOTA\""
            " FROM KAVRO_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA");
        return c;
    }();
    return consultas;
}

// "Homologação" gives "H"; an empty caption counts as "P".
QString letraAmbienteEdoc(const QString& legenda)
{
    return legenda.isEmpty() ? QStringLiteral("P") : legenda.left(1).toUpper();
}

// Encodes the 20 raw digest bytes, which gives 28 characters, whereas hashCSRTCTe encodes the
// hexadecimal text. An empty CSRT is not replaced here; gerarTX2NFe passes "1" in its place.
QString hashCSRTNFe(const QString& csrt, const QString& chave)
{
    return QString::fromLatin1(QCryptographicHash::hash((csrt + chave).toUtf8(), QCryptographicHash::Sha1).toBase64());
}

// One setting per company: company 7 reads "edoc/csrt_7".
QString csrtEmpresa(int codigo_empresa)
{
    return setting(QStringLiteral("edoc/csrt_%1").arg(codigo_empresa)).toString();
}

// Both limits are allowed: 920 and 969 pass, 919 and 970 raise. Other issuers may use any series.
void verificaSerieEmitentePessoaFisica(int serie, bool emitentePessoaFisica)
{
    if (emitentePessoaFisica && (serie < 920 || serie > 969))
        throw std::runtime_error(QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de "
                                                "emitente utilize série entre 920 e 969")
                                     .arg(serie)
                                     .toStdString());
}

// Stores the lines joined by CR LF. A database failure is swallowed, so the caller cannot tell
// from here whether the copy was written.
void gravarTX2NFe(int id_nota, const QStringList& tx2)
{
    try {
        db::Query q;
        q.sql() << QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :tx2 WHERE ID_NOTA_FISCAL = :id_nota");
        q.paramByName(QStringLiteral("tx2")).setAsString(tx2.join(QStringLiteral("\r\n")));
        q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
        q.execSql();
    } catch (...) {
        // the stored copy is for reference only
    }
}

// Needs nfe.id_nota set; the lines and the key are rebuilt from scratch. Errors reach the caller,
// and nfe.NFe may then hold a partial document without SALVAR.
void gerarTX2NFe(TNFe& nfe, const ParametrosTX2NFe& p)
{
    const ConsultasTX2NFe& c = p.consultas ? *p.consultas : consultasTX2NFe();
    nfe.NFe = QStringList{QStringLiteral("INCLUIR")};
    nfe.chave_acesso.clear();
    ContextoTX2 ctx{nfe.NFe, {}};
    // The same id under two names, because the header query asks for id_nota and the item query
    // for id_nota_fiscal.
    ctx.valores.insert(QStringLiteral("id_nota"), nfe.id_nota);
    ctx.valores.insert(QStringLiteral("id_nota_fiscal"), nfe.id_nota);
    ctx.valores.insert(QStringLiteral("existeCST900"), contaItensCstNFe(nfe.id_nota, QStringLiteral("'900'")));
    ctx.valores.insert(QStringLiteral("existeCST51"), contaItensCstNFe(nfe.id_nota, QStringLiteral("'051', '151', '251'")));
    ctx.valores.insert(QStringLiteral("existeCSTMonofasica"), contaItensCstNFe(nfe.id_nota, QStringLiteral("'002', '015', '053'")));
    ctx.valores.insert(QStringLiteral("impressora_edoc"), p.impressoraEdoc);
    ctx.valores.insert(QStringLiteral("NAO_ENVIA_TRANSP"), p.naoEnviaTransp);
    ctx.valores.insert(QStringLiteral("AMBIENTE"), p.ambiente);
    ctx.valores.insert(QStringLiteral("ambiente_fatura"), p.ambienteFatura);
    // Present but empty for the first opening, as the hash cannot exist before the key has been
    // read.
    ctx.valores.insert(QStringLiteral("hashCSRT"), QString());

    // the header: its key first, then the hash of this key
    db::Query cab;
    cab.sql() << c.tags;
    // Binds the parameters again from the context on each opening, which is how the second one
    // picks up the hash. A name the context lacks is bound as an empty QVariant.
    auto abreCabecalho = [&] {
        cab.close();
        for (int i = 0; i < cab.paramCount(); ++i)
            cab.param(i).setValue(ctx.valores.value(cab.param(i).name()));
        cab.open();
    };
    abreCabecalho();
    // Skips the three letters "NFe" and takes the 44 digits after them. No row, no such column or
    // a null value all end in an empty key and the error below.
    nfe.chave_acesso = valorColunaNFe(cab, QStringLiteral("ID_A03")).toString().mid(3, 44);
    if (nfe.chave_acesso.trimmed().isEmpty())
        throw std::runtime_error("Atenção! A Chave de acesso não foi gerada corretamente!");
    if (p.enviaHashRespTecnico) {
        // The tags are written from the open header row, so the query has to run again for
        // hashCSRT_ZD09 to carry the new value.
        ctx.valores.insert(QStringLiteral("hashCSRT"), hashCSRTNFe(p.csrt.isEmpty() ? QStringLiteral("1") : p.csrt, nfe.chave_acesso));
        abreCabecalho();
    }

    // The referenced groups go first, so the keys are already listed under key 33 when the later
    // groups run.
    std::vector<GrupoTX2> grupos = gruposReferenciadasNFe(c);
    if (!c.fatura.trimmed().isEmpty()) {
        // the instalments follow the invoice's closing line; without an invoice neither is written
        GrupoTX2 fatura = grupoTX2(c.fatura, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRCOBRANCA"),
                                          QStringLiteral("SALVARCOBRANCA"));
        adicionaSeTemSqlNFe(fatura.seguintes, grupoTX2(c.duplicatas, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRCOBRANCA"),
                                                              QStringLiteral("SALVARCOBRANCA")));
        grupos.push_back(std::move(fatura));
    }
    adicionaSeTemSqlNFe(grupos, grupoTX2(c.exportacao, LinhasGrupoTX2::Primeira));
    adicionaSeTemSqlNFe(grupos, grupoTX2(c.observacaoContribuinte, LinhasGrupoTX2::Primeira));
    adicionaSeTemSqlNFe(grupos, grupoTX2(c.autorizadosXml, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=AUTXML"),
                                                QStringLiteral("SALVARPARTE=AUTXML")));

    {
        // The guard lives for the header and its groups only; the list is cleared before the items
        // are written.
        ChaveReferenciadasNFe chave33;
        try {
            for (cab.first(); !cab.eof(); cab.next()) {
                if (p.log && valorColunaNFe(cab, QStringLiteral("tpNF_B11")).toString() == QLatin1String("0"))
                    p.log(QStringLiteral("Validando Categoria da Nota de Entrada"));
                // Checked before the row's tags are written. A series that is not a number
                // converts to 0 and is refused for a Pessoa Física issuer.
                verificaSerieEmitentePessoaFisica(valorColunaNFe(cab, QStringLiteral("serie_B07")).toInt(), p.emitentePessoaFisica);
                adicionarTagsTX2(nfe.NFe, cab);
                escreverGruposTX2(ctx, grupos);
            }
        } catch (...) {
            cab.close();
            throw;
        }
        cab.close();
    }

    GrupoTX2 itens = grupoTX2(c.itens, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM"));
    itens.filhos = gruposItemNFe(c, p.enviaGrupoCredPresumido);
    // Puts the item's id into the context, where the drawback hooks of the child groups read it.
    itens.antesDosCampos = [](const db::Query& q, ContextoTX2& ctx) {
        ctx.valores.insert(QStringLiteral("id_item_nota"), valorColunaNFe(q, QStringLiteral("ID_ITEM_NOTA")));
    };
    escreverGrupoTX2(ctx, itens);
    // Both callbacks are optional and append to the document, so they must run before SALVAR
    // closes it.
    if (p.pagamentos)
        p.pagamentos(nfe);
    if (p.email)
        p.email(nfe);
    nfe.NFe << QStringLiteral("SALVAR");
    gravarTX2NFe(nfe.id_nota, nfe.NFe);
}

} // namespace kavro::edoc
